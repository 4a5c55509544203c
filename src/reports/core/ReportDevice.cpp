/*
 * Implements the file and recorder devices: the ASCII export hands each line to the platform file
 * layer by its file number, and the recorder keeps a transcript in which open() alone begins a
 * document, so printLine and newPage both pass through it and "<open>" appears once per document.
 */
#include "ReportDevice.h"

#include "platform/Files.h"

namespace qiv {

bool AsciiFileDevice::printLine(const std::string& line)
{
    return files::printLine(m_fileNo, line);
}

bool LineRecorder::open()
{
    if (failOpen)
        return false;
    if (!documentOpen) {
        transcript.emplace_back("<open>");
        documentOpen = true;
    }
    return true;
}

bool LineRecorder::printLine(const std::string& line)
{
    // The line is counted before any check; failFromLine(2) after 3 lines sets m_failFrom to 5, so
    // the fourth prints and the fifth and every later one fails.
    ++m_lines;
    if (m_failFrom > 0 && m_lines >= m_failFrom)
        return false;
    if (!open())
        return false;
    transcript.push_back(line);
    return true;
}

bool LineRecorder::newPage()
{
    if (failNewPage)
        return false;
    if (!open())
        return false;
    transcript.emplace_back("<page>");
    return true;
}

bool LineRecorder::endDocument()
{
    if (documentOpen)
        transcript.emplace_back("<end>");
    documentOpen = false;
    return !failEnd;
}

bool LineRecorder::setFont(const PrinterFont& font)
{
    if (failSetFont)
        return false;
    transcript.push_back("<font " + font.Name + " " + std::to_string(font.Size) + ">");
    return true;
}

std::string LineRecorder::text() const
{
    std::string out;
    for (const std::string& l : transcript)
        out += l + "\n";
    return out;
}

std::vector<std::vector<std::string>> LineRecorder::pages() const
{
    std::vector<std::vector<std::string>> out(1);
    for (const std::string& l : transcript) {
        if (l == "<page>" || l == "<end>")
            out.emplace_back();
        else if (l != "<open>" && l.rfind("<font ", 0) != 0)
            out.back().push_back(l);
    }
    // A transcript ending in a page break or "<end>" leaves an empty last list, which is dropped;
    // an empty transcript gives no pages.
    if (out.back().empty())
        out.pop_back();
    return out;
}

} // namespace qiv
