#pragma once
// The fixture of the key index engine's tests: every test starts and ends
// with no index handle or connection left over, in a folder of its own.

#include "platform/IndexEngine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qiv::test {

class IndexEngineTest : public ::testing::Test
{
protected:
    IndexEngineTest()
    {
        InitIndexes();
        CloseAllIndexes();
    }
    ~IndexEngineTest() override { CloseAllIndexes(); }

    int16_t open(const std::string& path, int16_t mode = kNdxModeOpen)
    {
        int16_t h = -1;
        EXPECT_EQ(OpenNDX(h, path, mode), kNdxOk) << path;
        return h;
    }

    // An index of n keys KEY1, KEY2, ... added in a scattered order,
    // committed, closed and written into its file.
    std::string build(const std::string& name, int32_t n)
    {
        const std::string path = dir.file(name);
        const int16_t h = open(path, kNdxModeCreate);
        for (int32_t r = 1; r <= n; ++r)
            EXPECT_EQ(AddKey(h, "KEY" + std::to_string(r * 7919 % (n + 1)), r, 0), kNdxOk);
        EXPECT_EQ(CloseNDX(h), kNdxOk);
        CloseAllIndexes();
        return path;
    }

    static std::vector<int32_t> walkBack(int16_t h)
    {
        std::vector<int32_t> v;
        int32_t e = 0;
        if (GetKey(h, "\xF7\xF7", e) == kNdxOk)
            return {-999}; // the test keys never reach this high
        for (int32_t rc = GetPrev(h, e); rc == kNdxOk; rc = GetPrev(h, e))
            v.push_back(e);
        return v;
    }

    // Rows in the file as another process would see them.
    static int64_t rowsOnDisk(const std::string& path)
    {
        sqlite3* db = nullptr;
        int64_t n = -1;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM qiv_keys", -1, &s, nullptr) == SQLITE_OK
                && sqlite3_step(s) == SQLITE_ROW)
                n = sqlite3_column_int64(s, 0);
            sqlite3_finalize(s);
        }
        sqlite3_close_v2(db);
        return n;
    }

    TempProgramDir dir;
};

} // namespace qiv::test
