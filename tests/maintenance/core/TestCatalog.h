#pragma once
// The open catalogue that the maintenance commands under test are given.
// The store functions those commands call (open, settings, key indexes)
// still read state(), so for now it is state()'s own piece: the test, the
// command and the store then see one catalogue.

#include "store/State.h"
#include "support/TestState.h"

namespace qiv::test {

inline CatalogSession& testCatalog()
{
    return state();
}

} // namespace qiv::test
