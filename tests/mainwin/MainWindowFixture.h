#pragma once
// A main window on a small catalogue in a temporary program directory, with
// the user's side scripted.

#include "mainwin/FieldScreen.h"
#include "mainwin/MainPieces.h"
#include "mainwin/frmQIVMain.h"
#include "reports/core/ReportState.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qiv::test {

// Three entries of BOOKS: title (key), author, price.
inline const std::vector<std::vector<std::string>> kThree = {
    {"ORCHID", "Smith", "10"},
    {"BEGONIA", "Jones", "5"},
    {"MAPLE", "Brown", "7"},
};

class MainWindowTest : public ::testing::Test
{
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // BOOKS: field 0 "Title" (10, key), field 1 "Author" (8, plain),
    // field 2 "Price" (6, sum); the entries given, indexed; QIV.INI names it.
    void makeBooks(const std::vector<std::vector<std::string>>& entries, int securityCode = 999);
    // Writes `books` with these entries and their key indexes, names it in
    // QIV.INI and writes the lock file.
    void installBooks(const std::vector<EntryRecord>& records, int securityCode = 999);
    void writeLock(int securityCode);
    // Creates the window and runs its start-up; false when access was denied.
    bool load();
    // The pieces the window works on: those of st and reports.
    MainPieces windowPieces();

    // Entry numbers in the order of field f's index.
    std::vector<int32_t> indexOrder(int field) const;
    EntryRecord readBack(int32_t n) const;
    int32_t countOnDisk() const;

    // Reads entry n into the current entry and shows it, as browsing does.
    void showEntry(int32_t n);
    // Makes the window the active one, so focus moves as for a user.
    void activate();
    void type(int field, const QString& text);
    QString boxText(int field) const;

    TempProgramDir dir;
    ScriptedUi ui;
    // The run's state the window is built on, the test's own.
    TestState st;
    ReportState reports;
    ProgramPrinter mainPrinter; // the window's printer
    std::unique_ptr<CatalogFixture> books;
    std::unique_ptr<frmQIVMain> window;
};

} // namespace qiv::test
