#include "DBaseExchange.h"

#include "DbCodePage.h"
#include "DbFields.h"
#include "DbImportText.h"
#include "DbInternal.h"
#include "DbLayer.h"
#include "DbRecord.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSettings.h"
#include "store/Prompts.h"
#include "store/SafeOpen.h"
#include "store/SwitchOver.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qiv {

namespace {

constexpr int16_t kExportMode = DbModeCreate | DbModeHoldHeader; // 6
constexpr int16_t kImportMode = DbModeOpen | DbModeHoldHeader | DbModeReadOnly; // 12
constexpr int kImportFields = kFieldCount - 1; // the 21st line is never filled
constexpr size_t kImportBatchBytes = 256 * 1024;

// Shows an engine error with the step's context.
void showEngineError(DBaseLayerState& layer, int16_t err, const std::string& context)
{
    DbErrorText(err, layer.DBaseErrText);
    MsgBox(layer.DBaseErrText + context, MsgButtons::OK, MsgIcon::Exclamation);
}

std::string directoryOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Reserves a name for the table beside the target: a file made there
// exclusively, in capitals so that creating the table keeps its spelling.
// Answers 0 with the path, or the file error (errno is then that of the
// failed create).
int16_t reserveTempFile(const std::string& target, std::string& tempPath)
{
    const std::string dir = files::resolveCase(directoryOf(target));
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char leaf[32];
        const unsigned n = (static_cast<unsigned>(::getpid()) * 31u + ++serial) % 100000u;
        std::snprintf(leaf, sizeof leaf, "QIV%05u.$$$", n);
        const std::string candidate = dir + "/" + leaf;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            tempPath = candidate;
            return 0;
        }
        if (errno == ENOENT)
            return files::ErrPathNotFound;
        if (errno != EEXIST)
            return dbinternal::ioError();
    }
    return files::ErrPathFileAccess;
}

// The file an export of this path replaces or becomes: an existing file
// whatever the case of its name, else the name in capitals.
std::string exportTarget(const std::string& path)
{
    const std::string created = DbFileName(path, true);
    return FileExists(created) ? files::resolveCase(created) : created;
}

void endExport(DBaseLayerState& layer)
{
    if (!layer.TempPath.empty())
        files::removePath(layer.TempPath);
    layer.Handle = 0;
    layer.TempPath.clear();
    layer.Failed = false;
}

// Drops an export that was never closed (a run that ended early).
void abandonExport(DBaseLayerState& layer)
{
    if (layer.Handle == 0)
        return;
    int16_t err = 0;
    DbClose(layer.Handle, err, 2);
    endExport(layer);
}

// A catalogue field name for a column name read from a file.
std::string catalogFieldName(const std::string& name)
{
    std::string n = name.substr(0, kFieldNameLen);
    n.resize(kFieldNameLen, ' ');
    return n;
}

// Cuts or fills a text with blanks to the width of its field.
void fitTo(std::string& text, int width)
{
    text.resize(static_cast<size_t>(width), ' ');
}

// The new catalogue, built under the program's temporary catalogue name
// and given its own name only once it is complete (a switch-over), so a
// failure or a kill never leaves a catalogue of the new name behind.
class NewCatalog
{
public:
    NewCatalog(const std::string& dir, const std::string& name)
        : m_dir(dir)
        , m_name(name)
        , m_work(dir, SwitchCommand::Import, name)
        , m_dat(catalogPath(dir, kNewBuildName, ".DAT"))
    {
    }
    ~NewCatalog()
    {
        if (m_fileNo != 0)
            files::close(m_fileNo);
    }
    NewCatalog(const NewCatalog&) = delete;
    NewCatalog& operator=(const NewCatalog&) = delete;

    bool exists() const
    {
        return FileExists(catalogPath(m_dir, m_name, ".SET")) || FileExists(catalogPath(m_dir, m_name, ".DAT"));
    }
    // Starts the build under the catalogue's record: false, with the cause
    // kept, when another copy holds a name or a file is in the way.
    bool begin()
    {
        const std::string build = kNewBuildName;
        m_failure = m_work.begin({build + ".SET", build + ".DAT"});
        return static_cast<bool>(m_failure);
    }
    const IoResult& failure() const { return m_failure; }
    static std::string buildName() { return kNewBuildName; }
    const std::string& datPath() const { return m_dat; }
    void setFileNo(int fileNo) { m_fileNo = fileNo; }
    // Gives the finished files the catalogue's name; the failure, if any.
    // Once the switch began, the recovery owns the files.
    IoResult publish()
    {
        const std::string build = kNewBuildName;
        return m_work.switchOver({moveStep(m_work.dir(), build + ".SET", m_name + ".SET"),
            moveStep(m_work.dir(), build + ".DAT", m_name + ".DAT")});
    }

private:
    std::string m_dir;
    std::string m_name;
    CommandWork m_work;
    std::string m_dat;
    IoResult m_failure;
    int m_fileNo = 0;
};

void showCatalogWriteError(const std::string& name, const std::string& dir, const std::string& cause = {})
{
    const std::string why = cause.empty() ? std::string() : " (" + cause + ")";
    MsgBox("Could not write the new catalogue " + name + " in " + dir + why + "; nothing was imported.", MsgButtons::OK,
        MsgIcon::Exclamation);
}

// Why a new catalogue cannot be made in dir, empty when it can: a missing
// directory or one without write access would fail every write that follows.
std::string unusableDirectory(const std::string& dir)
{
    const std::string resolved = files::resolveCase(dir);
    struct stat st;
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return dbPlatformErrorText(files::ErrPathNotFound);
    if (::access(resolved.c_str(), W_OK | X_OK) != 0)
        return writeFailureText(IoResult::failed(errno, resolved));
    return {};
}

} // namespace

// ---- export -----------------------------------------------------------------

void GetDBaseExportName(const CatalogSession& catalog, const ProgramSettings& program, std::string& name)
{
    // The key filter stays at its default: letters and digits only.
    NamePrompt prompt;
    prompt.caption = "DBASE III Export";
    prompt.prompt = "Enter DBASEIII File Name, Extension will be .DBF";
    prompt.maxLength = 8;
    prompt.defaultText = catalog.CatName;
    const std::optional<std::string> answer = EnterName(prompt);
    name.clear();
    if (!answer || answer->empty())
        return;
    // The prompt lets only letters and digits through; a name that holds
    // anything else would reach into another directory or make a name the
    // file system cannot show.
    if (!isValidCatalogName(*answer)) {
        MsgBox("That file name is illegal.", MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    const std::string path = program.ProgDir + "/" + *answer + ".DBF";
    if (FileExists(path)) {
        const int reply
            = MsgBox("DBASE III File: " + path + " already exists, OVERWRITE?", MsgButtons::YesNo, MsgIcon::Question);
        if (reply != AnsYes)
            return;
    }
    name = *answer;
}

void MakeDBaseFieldName(std::string& name)
{
    const std::string_view trimmed = rtrim(name);
    std::string out;
    for (const char c : trimmed.substr(0, kDbfNameLen)) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out.push_back(c);
        else if (c >= 'a' && c <= 'z')
            out.push_back(static_cast<char>(c - 'a' + 'A'));
        else
            out.push_back('_');
    }
    name = out;
}

bool CreateDBaseFile(DBaseLayerState& layer, std::string& path, const DbDefinitions& definitions, int16_t& handle)
{
    int16_t err = 0;
    handle = 0;
    DbCreate(path, handle, definitions, kExportMode, err);
    if (err == 0)
        return true;
    // A table left open by a failed definition or structure is closed
    // without its header.
    int16_t ignored = 0;
    if (handle != 0 && dbSlot(handle, ignored))
        DbClose(handle, ignored, 2);
    handle = 0;
    DbErrorText(err, layer.DBaseErrText);
    return false;
}

bool CreateDBaseExportFile(DBaseLayerState& layer, const CatalogSession& catalog, const std::string& path,
    int16_t& handle, int16_t& fieldCount)
{
    abandonExport(layer);
    layer.DBaseRecNo = 0;
    layer.PathGiven = path;
    layer.ExportPath = exportTarget(path);
    handle = 0;

    const CatalogHeader& header = catalog.CatHeader;
    DbDefinitions defs(kFieldCount + 1);
    fieldCount = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        const int16_t width = header.FieldLen[static_cast<size_t>(i)];
        if (width <= 0)
            continue;
        ++fieldCount;
        std::string column = catalog.Fields[static_cast<size_t>(i)].Name;
        MakeDBaseFieldName(column);
        defs[static_cast<size_t>(fieldCount)] = {"", "0", std::to_string(width), "C", column, ""};
        layer.ColumnField[static_cast<size_t>(fieldCount - 1)] = static_cast<int8_t>(i);
    }
    defs[0][0] = std::to_string(fieldCount);
    layer.ColumnCount = fieldCount;
    const std::string context = "When Creating DBaseIII File: " + path;

    std::string temp;
    if (const int16_t err = reserveTempFile(layer.ExportPath, temp)) {
        // A folder that may not be written has its own words: the file
        // layer's number for it is the engine's "locking error".
        if (const int sys = errno; sys == EACCES || sys == EPERM || sys == EROFS)
            MsgBox(failureMessage("The dBase III file could not be created", IoResult::failed(sys, layer.ExportPath),
                       "Nothing was written."),
                MsgButtons::OK, MsgIcon::Exclamation);
        else
            showEngineError(layer, err, context);
        return false;
    }
    layer.TempPath = temp;
    if (!CreateDBaseFile(layer, temp, defs, handle)) {
        MsgBox(layer.DBaseErrText + context, MsgButtons::OK, MsgIcon::Exclamation);
        endExport(layer);
        return false;
    }
    layer.Handle = handle;
    int16_t err = 0;
    DbSetLanguageDriver(handle, err, kLanguageDriverAnsi);
    if (err != 0) {
        showEngineError(layer, err, context);
        abandonExport(layer);
        handle = 0;
        return false;
    }
    return true;
}

bool WriteDBaseRecord(DBaseLayerState& layer, const EntryRecord& entry, int16_t handle, int16_t fieldCount)
{
    if (handle == 0 || handle != layer.Handle || layer.Failed)
        return false;
    thread_local std::vector<std::string> values;
    const int columns = std::clamp<int>(fieldCount, 0, layer.ColumnCount);
    values.resize(static_cast<size_t>(columns) + 1);
    values[0].clear();
    for (int k = 1; k <= columns; ++k)
        values[static_cast<size_t>(k)] = entry.Text[static_cast<size_t>(layer.ColumnField[static_cast<size_t>(k - 1)])];
    int32_t recNo = 0;
    int16_t err = 0;
    DbPutFields(handle, err, static_cast<int16_t>(columns), values, recNo);
    if (err != 0) {
        showEngineError(layer, err, "When Writing DBaseIII File: " + layer.PathGiven);
        layer.Failed = true;
        return false;
    }
    layer.DBaseRecNo = recNo;
    return true;
}

bool CloseDBaseFile(DBaseLayerState& layer, int16_t handle)
{
    const std::string context = "When Closing DBIII File";
    int16_t err = 0;
    if (handle == 0)
        return false; // no table: its create has been reported
    if (handle != layer.Handle) {
        DbClose(handle, err, 0);
        if (err != 0)
            showEngineError(layer, err, context);
        return err == 0;
    }
    if (layer.Failed) {
        DbClose(handle, err, 2);
        endExport(layer);
        return false;
    }
    DbClose(handle, err, 0);
    if (err != 0) {
        showEngineError(layer, err, context);
        endExport(layer);
        return false;
    }
    if (!files::renamePath(layer.TempPath, layer.ExportPath)) {
        showEngineError(layer, dbinternal::ioError(), context);
        endExport(layer);
        return false;
    }
    layer.TempPath.clear();
    endExport(layer);
    return true;
}

void DiscardDBaseExport(DBaseLayerState& layer, int16_t handle)
{
    if (handle != 0 && handle == layer.Handle)
        abandonExport(layer);
}

// ---- import -----------------------------------------------------------------

bool OpenDBaseFile(DBaseLayerState& layer, const std::string& dbfPath, int16_t& handle, DbDefinitions& definitions,
    int32_t& recordCount)
{
    int16_t err = 0;
    int16_t level = 3;
    std::string path = dbfPath;
    handle = 0;
    DbOpen(handle, err, path, level, kImportMode);
    if (err != 0) {
        showEngineError(layer, err, "When Opening DBaseIII File: " + dbfPath);
        handle = 0;
        return false;
    }
    bool memo = false;
    int16_t fieldCount = 0;
    int32_t recordLength = 0;
    DbGetInfo(handle, err, level, memo, recordCount, fieldCount, recordLength);
    if (err != 0) {
        showEngineError(layer, err, "When Reading Header ofDBaseIII File: " + dbfPath);
        fieldCount = 0;
    }
    definitions.assign(static_cast<size_t>(fieldCount) + 1, DbDefinitionRow {});
    definitions[0][0] = std::to_string(fieldCount);
    for (int16_t i = 1; i <= fieldCount; ++i) {
        int16_t number = i;
        std::string name;
        char type = 0;
        int16_t width = 0;
        int16_t decimals = 0;
        DbGetFieldInfo(handle, err, number, name, type, width, decimals);
        if (err != 0) {
            showEngineError(layer, err, "When Reading Header of DBaseIII File: " + dbfPath);
            continue;
        }
        DbDefinitionRow& row = definitions[static_cast<size_t>(i)];
        row[1] = std::to_string(decimals);
        row[2] = std::to_string(width);
        row[3] = std::string(1, type);
        row[4] = name;
    }
    return true;
}

namespace {

// The table an import reads, with what its header says. The table is
// closed when this goes, whatever way the import ends.
struct ImportTable
{
    explicit ImportTable(DBaseLayerState& engineErrors)
        : layer(engineErrors)
    {
    }

    DBaseLayerState& layer;
    int16_t handle = 0;
    DbDefinitions defs;
    int32_t recordCount = 0;
    int16_t fieldCount = 0;

    ImportTable(const ImportTable&) = delete;
    ImportTable& operator=(const ImportTable&) = delete;
    ~ImportTable()
    {
        if (handle != 0)
            CloseDBaseFile(layer, handle);
    }
};

// The new catalogue's set-up and its entries file while the records are
// copied.
struct ImportBuild
{
    int columns = 0; // the table's columns that become fields
    FieldDefs fields = defaultFieldDefs();
    CatalogHeader header;
    int fileNo = 0; // the entries file, open
};

// Checks that the table holds what its header promises: a header that
// promises more records than the file holds, or records longer than the
// engine reads, makes no catalogue. False after its message.
bool checkImportTable(const std::string& dbfPath, ImportTable& table)
{
    DBaseLayerState& layer = table.layer;
    int16_t err = 0;
    int64_t room = 0;
    DbGetRecordRoom(table.handle, err, room);
    int16_t level = 0;
    bool memo = false;
    int32_t recordLength = 0;
    if (err == 0)
        DbGetInfo(table.handle, err, level, memo, table.recordCount, table.fieldCount, recordLength);
    if (err == 0 && recordLength > kDbfMaxRecordLen)
        err = DbErrPoolInvalid;
    if (err != 0) {
        showEngineError(layer, err, " When Reading DBaseIII File: " + dbfPath);
        return false;
    }
    if (table.recordCount < 0 || table.recordCount > room || table.recordCount > kMaxWholeSingle) {
        MsgBox("DBASE III File: " + dbfPath + " is damaged: its header counts " + std::to_string(table.recordCount)
                + " Records, but the file holds " + std::to_string(room) + ".",
            MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    return true;
}

// Opens the table, reads its field definitions and checks it. False after
// its message; table.handle then says whether the table is still open.
bool openImportTable(const std::string& dbfPath, ImportTable& table)
{
    if (!OpenDBaseFile(table.layer, dbfPath, table.handle, table.defs, table.recordCount))
        return false;
    return checkImportTable(dbfPath, table);
}

// The set-up of the new catalogue under its build name: default settings
// in its setup file (with the session's report name and case flag), then
// one plain field per column, and its entries file opened. The failure
// when a file cannot be written (no message).
IoResult makeCatalogSetUp(const CatalogSession& session, NewCatalog& cat, const std::string& targetDir,
    const ImportTable& table, DbImportReader& reader, ImportBuild& build)
{
    build.columns = std::min(table.fieldCount, static_cast<int16_t>(kImportFields));
    if (!cat.begin())
        return cat.failure();
    if (IoResult r = SaveCatalogSettings(session, cat.buildName(), CatalogSettings {}, targetDir); !r)
        return r;
    CatalogHeader& header = build.header;
    for (int i = 0; i < kFieldCount; ++i) {
        FieldDef& f = build.fields[static_cast<size_t>(i)];
        f.Attr = AttrPlain;
        if (i < build.columns) {
            const DbDefinitionRow& row = table.defs[static_cast<size_t>(i + 1)];
            f.Name = catalogFieldName(reader.text(row[4]));
            header.FieldLen[static_cast<size_t>(i)] = static_cast<int16_t>(dbinternal::leadingNumber(row[2]));
        } else {
            f.Name = catalogFieldName("LINE " + std::to_string(i + 1));
            header.FieldLen[static_cast<size_t>(i)] = 0;
        }
    }
    header.RecLen = static_cast<int16_t>(recordLengthFor(header.FieldLen));

    // The count goes into the header only once every entry is written, so
    // the catalogue never claims entries that are not there.
    header.EntryCount = 0;
    const std::string pathNoExt = targetDir + "/" + cat.buildName();
    if (IoResult r = WriteCatalogFormat(pathNoExt, build.fields, header); !r)
        return r;
    build.fileNo = OpenQuietly(cat.datPath(), FileBinary);
    if (build.fileNo == 0)
        return LastSafeOpenFailure();
    cat.setFileNo(build.fileNo);
    return IoResult::done();
}

// Copies records 1 to recordCount into the entries file as active entries,
// each text cut or filled to its field's width, under the gauge. The
// failure when a batch cannot be written (no message); after the gauge's
// Cancel, cancelled is set and the answer is a refusal.
IoResult copyRecords(DbImportReader& reader, int32_t recordCount, const ImportBuild& build, bool& cancelled)
{
    // Entries go to the file a batch at a time; each entry of the batch
    // keeps its texts' room from one batch to the next.
    const CatalogHeader& header = build.header;
    const size_t batchSize = std::max<size_t>(1, kImportBatchBytes / static_cast<size_t>(header.RecLen));
    std::vector<EntryRecord> batch;
    std::vector<std::string> values;
    int32_t batchStart = 1;
    const BusyRun importing(static_cast<float>(recordCount), "Importing Records....", true);
    for (int32_t r = 1; r <= recordCount; ++r) {
        if (StepProgress()) {
            cancelled = true;
            break;
        }
        const size_t j = static_cast<size_t>(r - batchStart);
        if (batch.size() <= j)
            batch.resize(j + 1);
        EntryRecord& entry = batch[j];
        entry.Status = StatusActive;
        reader.read(r, values);
        for (int i = 0; i < build.columns; ++i) {
            const auto k = static_cast<size_t>(i + 1);
            std::string& text = entry.Text[static_cast<size_t>(i)];
            if (k >= values.size())
                text.clear();
            else
                text.assign(values[k]);
            fitTo(text, header.FieldLen[static_cast<size_t>(i)]);
        }
        if (j + 1 == batchSize || r == recordCount) {
            batch.resize(j + 1);
            if (IoResult written = WriteEntries(batch, header, batchStart, build.fileNo); !written)
                return written;
            batchStart = r + 1;
        }
    }
    return cancelled ? IoResult::refused(false) : IoResult::done();
}

// Puts the entry count in the header and closes the entries file. The
// failure when either fails (no message).
IoResult finishEntriesFile(NewCatalog& cat, int32_t recordCount, ImportBuild& build)
{
    build.header.EntryCount = recordCount;
    if (IoResult r = WriteCatalogHeader(build.fileNo, build.header); !r)
        return r;
    cat.setFileNo(0);
    const std::string path = files::pathOf(build.fileNo);
    if (!files::close(build.fileNo))
        return IoResult::failed(files::lastError(), path);
    return IoResult::done();
}

} // namespace

bool ImportDBase(DBaseLayerState& layer, const CatalogSession& session, const std::string& dbfPath,
    const std::string& newCatName, const std::string& targetDir)
{
    BusyRun busy;
    if (!isValidCatalogName(newCatName)) {
        MsgBox("That file name is illegal.", MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    if (const std::string why = unusableDirectory(targetDir); !why.empty()) {
        showCatalogWriteError(newCatName, targetDir, why);
        return false;
    }
    NewCatalog cat(targetDir, newCatName);
    if (cat.exists()) {
        MsgBox(
            "Catalogue " + newCatName + " already exists in " + targetDir + ".", MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }

    ImportTable table(layer);
    if (!openImportTable(dbfPath, table))
        return false;

    MsgBox("DBASE contains " + std::to_string(table.recordCount) + " Records");

    DbImportReader reader(layer, table.handle, dbfPath);
    ImportBuild build;
    bool cancelled = false;
    IoResult written = makeCatalogSetUp(session, cat, targetDir, table, reader, build);
    if (written)
        written = copyRecords(reader, table.recordCount, build, cancelled);
    if (written)
        written = finishEntriesFile(cat, table.recordCount, build);
    if (!written) {
        // What was made under the build name goes with cat.
        if (cancelled)
            MsgBox("Import aborted. Nothing was imported.");
        else
            showCatalogWriteError(newCatName, targetDir, writeFailureText(written));
        return false;
    }
    if (const IoResult r = cat.publish(); !r) {
        if (r.changed) {
            // The switch began: its record stays, and the next recovery of
            // the folder gives the catalogue its name.
            MsgBox("The new catalogue " + newCatName + " could not be given its name in " + targetDir + " ("
                    + writeFailureText(r) + "); it will be finished the next time the folder is opened.",
                MsgButtons::OK, MsgIcon::Exclamation);
            return false;
        }
        showCatalogWriteError(newCatName, targetDir, writeFailureText(r));
        return false;
    }
    reader.tellClosingNote();
    return true;
}

} // namespace qiv
