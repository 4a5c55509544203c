/*
 * Picks the code page an import reads a dBase table's texts in, then reads records through that
 * choice. The constructor looks for a .cpg beside the table: readCpgBeside finds it by a
 * case-insensitive name and reads at most a small regular file. If that file names a page that
 * gives a usable converter, that page is used; otherwise its text is kept for the note and the
 * header's language-driver byte picks the page. read fetches each record through
 * DbGetFieldsKeepingBadDates, boxes the first failure of each kind, counts later ones and converts
 * the field values. closingNote reports those counts, the unknown .cpg and the characters lost in
 * conversion.
 */
#include "DbImportText.h"

#include "DbFields.h"
#include "DbLayer.h"
#include "DbTable.h"
#include "platform/Files.h"
#include "platform/UserInterface.h"

#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qiv {

namespace {

// A .cpg holds a name of a few letters; more than this is not one.
constexpr size_t kCpgReadLimit = 256;
// The most of an unknown .cpg's text the closing note quotes.
constexpr size_t kCpgQuoteLimit = 40;

// Lengths must match first, then each byte is compared under std::tolower, so "T.CPG" matches
// "t.cpg" but not "t.cpg ".
bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Bytes are cast to unsigned char because std::tolower is undefined for negative values
        // other than EOF, which bytes above 0x7F would be where char is signed.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

// The name of the .cpg file in dir for the table base, empty when there is
// none: the one spelt with the table's own base first, else any spelling.
std::string findCpg(const std::string& dir, const std::string& base)
{
    const std::string wanted = base + ".cpg";
    std::string found;
    for (const files::FolderEntry& e : files::listFolder(dir)) {
        const std::string_view name = e.name;
        if (!sameIgnoringCase(name, wanted))
            continue;
        // Any match is taken while nothing is found yet; a later match replaces it only if it
        // starts with base spelt exactly. For base "roads" and entries "ROADS.CPG" and
        // "roads.CPG", the second wins in either listing order.
        if (found.empty() || name.substr(0, base.size()) == base)
            found = e.name;
    }
    return found;
}

// The first bytes of a regular file; nullopt when it cannot be read. A
// link is not followed, and a pipe is not waited on.
std::optional<std::string> readSmallFile(const std::string& path)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, O_NONBLOCK keeps it from waiting on a
    // FIFO with no writer, and O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    std::optional<std::string> text;
    // Only a regular file is read; a directory, device or FIFO gives nullopt even though it
    // opened.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string buf(kCpgReadLimit, '\0');
        // A single read of at most kCpgReadLimit bytes: a longer file is cut there, and a short
        // read keeps only what came.
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n >= 0)
            text = buf.substr(0, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// An unknown .cpg's text for the note: trimmed, shortened, and every byte
// outside printable ASCII shown as "?".
std::string quotable(std::string_view text)
{
    // A leading UTF-8 byte order mark is dropped so it is not quoted as three question marks.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    std::string out;
    // The text is cut to kCpgQuoteLimit after trimming. Bytes 0x80 and above fail one of the two
    // tests whether char is signed or not, so they become "?".
    for (const char c : text.substr(0, kCpgQuoteLimit))
        out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    return out;
}

// "1 <one>" or "n <many>".
std::string counted(int64_t n, const std::string& one, const std::string& many)
{
    // Only exactly 1 takes the singular; 0 reads "0 <many>".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::optional<std::string> readCpgBeside(const std::string& dbfPath, std::string& leaf)
{
    const std::string path = files::resolveCase(dbfPath);
    const auto slash = path.find_last_of('/');
    // Examples: "data/roads.dbf" gives dir "data", "/roads.dbf" gives "/", and "roads.dbf" gives
    // ".".
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string tableLeaf = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = tableLeaf.find_last_of('.');
    // Only the last extension is removed, so "a.b.dbf" gives base "a.b". A leaf whose last dot is
    // its first character, such as ".dbf", is kept whole.
    const std::string base = dot == std::string::npos || dot == 0 ? tableLeaf : tableLeaf.substr(0, dot);
    leaf = findCpg(dir, base);
    if (leaf.empty())
        return std::nullopt;
    // leaf already holds the found name, so it is set even when this read then fails.
    return readSmallFile(dir + "/" + leaf);
}

DbImportReader::DbImportReader(DBaseLayerState& layer, int16_t handle, std::string dbfPath)
    : m_layer(layer)
    , m_handle(handle)
    , m_dbfPath(std::move(dbfPath))
{
    // A .cpg that is missing or unreadable skips this block, so it counts as absent and no note
    // names it.
    if (const std::optional<std::string> cpg = readCpgBeside(m_dbfPath, m_cpgLeaf)) {
        const int page = codePageOfCpgText(*cpg);
        if (page != 0) {
            m_converter = std::make_unique<AnsiTextConverter>(page);
            // Only a usable converter ends the choice here. A page that yields none is quoted in
            // the closing note just like a name giving page 0, and the driver byte then decides.
            if (m_converter->usable())
                return;
        }
        m_unknownCpg = quotable(*cpg);
    }
    int16_t err = 0;
    unsigned char driver = 0;
    // If the driver byte cannot be had, page 0 is passed, which codePage() reports as texts read
    // as stored.
    DbGetLanguageDriver(handle, err, driver);
    m_converter = std::make_unique<AnsiTextConverter>(err == 0 ? dosCodePageOf(driver) : 0);
}

void DbImportReader::read(int32_t recNo, std::vector<std::string>& values)
{
    // Blank values stand for what a failed read could not give.
    for (std::string& v : values)
        v.clear();
    int16_t err = 0;
    int16_t count = 0;
    int badDates = 0;
    // badDates counts the dates in this record that were kept as stored; it matters only when err
    // is 0.
    DbGetFieldsKeepingBadDates(m_handle, err, count, values, recNo, badDates);
    const std::string context = " When Reading DBaseIII File: " + m_dbfPath;
    std::string& errText = m_layer.DBaseErrText;
    // A read error takes precedence, so a failed record is never also counted for bad dates. Each
    // kind gets one box, for its first case; later cases are only counted for closingNote.
    if (err != 0) {
        if (m_unreadShown) {
            ++m_moreUnreadRecords;
        } else {
            m_unreadShown = true;
            // DbErrorText fills the layer's shared error text, and the box shows it followed by
            // the file path.
            DbErrorText(err, errText);
            MsgBox(errText + context, MsgButtons::OK, MsgIcon::Exclamation);
        }
    } else if (badDates > 0) {
        if (m_badDateShown) {
            ++m_moreBadDateEntries;
        } else {
            m_badDateShown = true;
            DbErrorText(DbErrDate, errText);
            MsgBox(errText + context, MsgButtons::OK, MsgIcon::Exclamation);
        }
    }
    // values[0], the record as stored, stays unconverted. Each field is converted from whatever
    // the read left in it, including blanks after a failure.
    for (size_t k = 1; k < values.size(); ++k)
        values[k] = text(values[k]);
}

std::string DbImportReader::closingNote() const
{
    // Gives one line per kind of event, in a fixed order: unknown .cpg, unread records, bad dates,
    // lost characters.
    std::vector<std::string> lines;
    if (!m_unknownCpg.empty())
        lines.push_back("The code page \"" + m_unknownCpg + "\" named in " + m_cpgLeaf
            + " is not known; the texts were read in the code page the table itself names.");
    if (m_moreUnreadRecords > 0)
        lines.push_back(counted(m_moreUnreadRecords, "more record", "more records")
            + (m_moreUnreadRecords == 1 ? " could not be read; its entry holds"
                                        : " could not be read; their entries hold")
            + " only what could be read.");
    if (m_moreBadDateEntries > 0)
        lines.push_back(counted(m_moreBadDateEntries, "more entry had a date", "more entries had dates")
            + " that could not be read; "
            + (m_moreBadDateEntries == 1 ? "that date was kept as stored." : "those dates were kept as stored."));
    // lost() covers the converter's whole life, so texts passed through text() outside read, such
    // as field names, count too.
    if (const int64_t lost = m_converter->lost(); lost > 0)
        lines.push_back(
            counted(lost, "character", "characters") + " could not be stored in the catalogue and became \"?\".");
    std::string note;
    for (const std::string& line : lines)
        note += (note.empty() ? "" : "\r\n") + line;
    return note;
}

void DbImportReader::tellClosingNote() const
{
    if (const std::string note = closingNote(); !note.empty())
        MsgBox(note, MsgButtons::OK, MsgIcon::Exclamation);
}

} // namespace qiv
