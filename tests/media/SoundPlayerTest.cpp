// View > Sound through the real Qt Multimedia player: a wave file plays to
// its end on a machine that scripts/deps.sh set up, and one that cannot be
// played is reported once.

#include "media/SoundPlayer.h"

#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace qiv {
namespace {

using test::ScriptedUi;
using test::TempProgramDir;

void put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// A tenth of a second of a quiet tone: 8 kHz, 16-bit, mono PCM.
std::string shortWave()
{
    std::string samples;
    for (int i = 0; i < 800; ++i)
        put16(samples, static_cast<uint16_t>(static_cast<int16_t>(2000 * std::sin(i * 2 * 3.14159265 * 440 / 8000))));
    std::string w = "RIFF";
    put32(w, static_cast<uint32_t>(36 + samples.size()));
    w += "WAVEfmt ";
    put32(w, 16);
    put16(w, 1); // PCM
    put16(w, 1); // mono
    put32(w, 8000); // samples per second
    put32(w, 16000);
    put16(w, 2);
    put16(w, 16);
    w += "data";
    put32(w, static_cast<uint32_t>(samples.size()));
    return w + samples;
}

class RealSoundPlayer : public ::testing::Test
{
protected:
    RealSoundPlayer()
    {
        s.catalog.DataDir = dir.path();
        s.program.SoundEnabled = true;
    }
    ~RealSoundPlayer() override { CloseSoundPlayer(); }

    // Waits until the play is over, however it ended.
    bool playIsOver()
    {
        return QTest::qWaitFor([] { return SoundPlaying().empty(); }, 10000);
    }

    TempProgramDir dir;
    ScriptedUi ui;
    test::TestState s;
};

TEST_F(RealSoundPlayer, AWaveFilePlaysToItsEnd)
{
    TempProgramDir::writeFile(dir.file("TONE.WAV"), shortWave());
    PlayOrStopSound(s.program, s.catalog, "TONE.WAV");
    EXPECT_EQ("TONE.WAV", SoundPlaying());
    ASSERT_TRUE(playIsOver()) << "the end of the play was never reported";
    for (const test::ShownBox& box : ui.shown)
        ADD_FAILURE() << box.prompt << " (scripts/deps.sh installs the GStreamer plugins that play wave files)";
}

TEST_F(RealSoundPlayer, AFileThatCannotBePlayedIsReportedOnce)
{
    TempProgramDir::writeFile(dir.file("BROKEN.WAV"), std::string("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24));
    ui.expectBox(std::nullopt, AnsOK);
    PlayOrStopSound(s.program, s.catalog, "BROKEN.WAV");
    ASSERT_TRUE(playIsOver());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ui.shown.empty(); }, 10000));
    // A player that reports the fault more than once has done so by now.
    QTest::qWait(200);
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_EQ(0u, ui.shown[0].prompt.rfind("The sound BROKEN.WAV cannot be played: ", 0)) << ui.shown[0].prompt;
}

} // namespace
} // namespace qiv
