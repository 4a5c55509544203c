// The picture viewer looks for the entry's picture in the directory of the
// catalogue it is given.

#include "media/frmPicture.h"

#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <QDir>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace qiv {
namespace {

using test::ScriptedUi;
using test::TempProgramDir;
using test::TestState;

class PictureViewer : public ::testing::Test
{
protected:
    PictureViewer()
    {
        // The catalogue's own folder, apart from the program directory.
        EXPECT_TRUE(QDir(QString::fromStdString(dir.path())).mkdir("cat"));
        s.catalog.DataDir = dir.file("cat");
        s.catalog.CatName = "GARDEN";
    }

    static void savePicture(const std::string& path, int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(200, 30, 60));
        ASSERT_TRUE(img.save(QString::fromStdString(path), "BMP"));
    }

    TempProgramDir dir;
    ScriptedUi ui;
    TestState s;
};

TEST_F(PictureViewer, LoadsThePictureFromTheCataloguesDirectory)
{
    savePicture(dir.file("cat/ROSE.BMP"), 40, 30);
    frmPicture viewer(s.catalog, "BIRD.WAV rose.bmp");
    EXPECT_TRUE(viewer.loaded());
    EXPECT_EQ(QSize(40, 30), viewer.size());
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(PictureViewer, APictureOutsideTheCataloguesDirectoryIsNotFound)
{
    // The program directory is not the catalogue's.
    savePicture(dir.file("ROSE.BMP"), 40, 30);
    ui.expectBox("Error Loading Picture: rose.bmp", AnsOK);
    frmPicture viewer(s.catalog, "BIRD.WAV rose.bmp");
    EXPECT_FALSE(viewer.loaded());
    EXPECT_EQ(1u, ui.shown.size());
}

} // namespace
} // namespace qiv
