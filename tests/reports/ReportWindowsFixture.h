#pragma once
// What the report window tests share: a program directory, a scripted user
// interface, report state and program pieces of their own and an open
// catalogue with a key field, a plain field and a sum field.

#include "reports/core/ReportFormat.h"
#include "reports/core/ReportState.h"

#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"
#include "support/CatalogFixture.h"
#include "support/DialogDriver.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

namespace qiv::test {

class ReportWindowTest : public ::testing::Test
{
protected:
    ReportWindowTest()
        : cat(dir.path(), "BOOKS", {})
    {
        setProgramDir(s.program, s.catalog, dir.path());
        cat.setField(0, "Title", 20, AttrKey);
        cat.setField(1, "Author", 15);
        cat.setField(2, "Price", 8, AttrSum);
    }

    void openCatalogue()
    {
        ASSERT_TRUE(cat.write({}, s.catalog));
        s.catalog.DatFile = OpenCatalog(s.catalog, dir.path(), cat.name);
        ASSERT_NE(0, s.catalog.DatFile);
        s.catalog.CatName = cat.name;
    }

    TempProgramDir dir;
    ScriptedUi ui;
    CatalogFixture cat;
    TestState s;
    ReportState reports;
};

} // namespace qiv::test
