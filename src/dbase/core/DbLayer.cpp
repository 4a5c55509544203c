#include "DbLayer.h"

namespace qiv {

namespace {

DBaseLayerState g_layer;

} // namespace

DBaseLayerState& dbaseLayer()
{
    return g_layer;
}

} // namespace qiv
