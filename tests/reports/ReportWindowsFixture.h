#pragma once
// What the report window tests share: a program directory, a scripted user
// interface, fresh report state and an open catalogue with a key field, a
// plain field and a sum field.

#include "reports/core/ReportFormat.h"
#include "reports/core/ReportState.h"

#include "store/CatalogFiles.h"
#include "store/State.h"
#include "support/CatalogFixture.h"
#include "support/DialogDriver.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace qiv::test {

class ReportWindowTest : public ::testing::Test
{
protected:
    ReportWindowTest()
        : cat(dir.path(), "BOOKS", {})
    {
        resetReportState();
        cat.setField(0, "Title", 20, AttrKey);
        cat.setField(1, "Author", 15);
        cat.setField(2, "Price", 8, AttrSum);
    }
    ~ReportWindowTest() override { resetReportState(); }

    void openCatalogue()
    {
        ASSERT_TRUE(cat.write());
        state().DatFile = OpenCatalog(dir.path(), cat.name);
        ASSERT_NE(0, state().DatFile);
        state().CatName = cat.name;
    }

    TempProgramDir dir;
    ScriptedUi ui;
    CatalogFixture cat;
};

} // namespace qiv::test
