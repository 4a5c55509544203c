#include "KeyIndex.h"

#include "CatalogFiles.h"
#include "State.h"
#include "platform/CodePage.h"
#include "platform/IndexEngine.h"
#include "platform/UserInterface.h"

#include <cstdio>

namespace qiv {

namespace {

// The key of a field's text: its first 24 characters without trailing
// blanks. Saving and deleting compute it alike, so a delete finds what the
// save added.
std::string entryKey(const EntryRecord& entry, int field)
{
    std::string_view text = entry.Text[static_cast<size_t>(field)];
    if (text.size() > static_cast<size_t>(kKeyLength))
        text = text.substr(0, kKeyLength);
    return std::string(rtrim(text));
}

int16_t openKeyIndexesWith(KeyIndexSlots& keySlots, const FieldDefs& fields, const CatalogHeader& header,
                           int16_t mode, bool stopAtFailure)
{
    ProgramState& s = state();
    s.KeyIndexCount = 0;
    for (int f = 0; f < kFieldCount; ++f) {
        if (!IsKeyField(fields[static_cast<size_t>(f)].Attr))
            continue;
        const int n = ++s.KeyIndexCount;
        KeyIndexSlot& slot = keySlots[static_cast<size_t>(n)];
        slot.FieldNo = static_cast<int16_t>(f);
        slot.Handle = OpenFieldIndex(f, header, s.CatName, mode);
        if (slot.Handle < 0 && stopAtFailure)
            return slot.Handle;
    }
    return 0;
}

} // namespace

std::string IndexFileName(int fieldNo, const std::string& catName)
{
    // Only a catalogue's own name and field make an index file name, so
    // no other file can be opened or deleted through one.
    if (fieldNo < 0 || fieldNo >= kFieldCount || !isValidCatalogName(catName))
        return {};
    std::string base = catName;
    if (base.size() < 6)
        base.append(6 - base.size(), 'X');
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", fieldNo);
    return base + digits + ".WDX";
}

int16_t OpenFieldIndex(int fieldNo, const CatalogHeader& /*header*/, const std::string& catName, int16_t mode)
{
    int16_t handle = -1;
    const std::string name = IndexFileName(fieldNo, catName);
    if (name.empty()) {
        MsgBox("", MsgButtons::OK, MsgIcon::Exclamation, "ERROR OPENING INDEX FILE");
        return -1;
    }
    if (!NdxOpen(state().DataDir + "/" + name, handle, mode))
        return -1;
    return handle;
}

bool NdxOpen(const std::string& path, int16_t& handle, int16_t mode)
{
    int32_t rc = OpenNDX(handle, path, mode);
    if (rc == kNdxNoFile)
        rc = OpenNDX(handle, path, NdxCreate);
    if (rc == kNdxOk)
        return true;
    handle = -1;
    MsgBox("", MsgButtons::OK, MsgIcon::Exclamation, "ERROR OPENING INDEX FILE");
    return false;
}

void NdxClose(int16_t handle)
{
    if (CloseNDX(handle) != kNdxOk)
        MsgBox("Error Closing Index File");
}

bool NdxAddKey(int16_t handle, const std::string& key, int32_t entryNo, int32_t order)
{
    if (AddKey(handle, key, entryNo, order < 1 ? 0 : order) == kNdxOk)
        return true;
    MsgBox("Error adding Key to Index");
    return false;
}

bool NdxDeleteKey(int16_t handle, const std::string& key, int32_t entryNo)
{
    const int32_t rc = DeleteKey(handle, std::string(rtrim(key)), entryNo);
    return rc == kNdxOk || rc == kNdxNoKey;
}

int32_t NdxFirst(int16_t handle)
{
    int32_t entryNo = 0;
    if (GetFirst(handle, entryNo) != kNdxOk) {
        MsgBox("Error Getting Key");
        return -1;
    }
    return entryNo;
}

int32_t NdxNext(int16_t handle)
{
    int32_t entryNo = 0;
    // Every other failure leaves entryNo at 0 too, which ends a walk.
    GetNext(handle, entryNo);
    return entryNo;
}

int32_t NdxPrev(int16_t handle)
{
    int32_t entryNo = 0;
    GetPrev(handle, entryNo);
    return entryNo;
}

int32_t NdxFindKey(int16_t handle, const std::string& text)
{
    int32_t entryNo = 0;
    GetKey(handle, std::string(rtrim(text)), entryNo);
    return entryNo;
}

void DeleteFieldIndex(int fieldNo, const std::string& catName)
{
    const std::string name = IndexFileName(fieldNo, catName);
    if (!name.empty())
        RemoveIndexFile(state().DataDir + "/" + name);
}

void OpenKeyIndexes(KeyIndexSlots& keySlots)
{
    const ProgramState& s = state();
    openKeyIndexesWith(keySlots, s.Fields, s.CatHeader, NdxOpenOrCreate, false);
}

bool CreateKeyIndexes(KeyIndexSlots& keySlots, const FieldDefs& fields, const CatalogHeader& header)
{
    if (openKeyIndexesWith(keySlots, fields, header, NdxCreate, true) < 0) {
        ProgramState& s = state();
        // Close the ones opened before the failure; no slot stays in use, so
        // a later CloseKeyIndexes cannot close a number handed out again.
        for (int n = 1; n < s.KeyIndexCount; ++n) {
            KeyIndexSlot& slot = keySlots[static_cast<size_t>(n)];
            NdxClose(slot.Handle);
            slot.Handle = -1;
        }
        s.KeyIndexCount = 0;
        return false;
    }
    return state().KeyIndexCount > 0;
}

void CloseKeyIndexes(KeyIndexSlots& keySlots)
{
    const int count = state().KeyIndexCount;
    for (int n = 1; n <= count && n < static_cast<int>(keySlots.size()); ++n) {
        KeyIndexSlot& slot = keySlots[static_cast<size_t>(n)];
        NdxClose(slot.Handle);
        slot.Handle = -1;
    }
}

bool AddEntryKeys(const KeyIndexSlots& keySlots, const EntryRecord& entry, int32_t entryNo)
{
    bool all = true;
    const int count = state().KeyIndexCount;
    for (int n = 1; n <= count && n < static_cast<int>(keySlots.size()); ++n) {
        const KeyIndexSlot& slot = keySlots[static_cast<size_t>(n)];
        if (slot.FieldNo < 0 || slot.FieldNo >= kFieldCount)
            continue;
        if (!NdxAddKey(slot.Handle, entryKey(entry, slot.FieldNo), entryNo, 0))
            all = false;
    }
    return all;
}

bool DeleteEntryKeys(const KeyIndexSlots& keySlots, const EntryRecord& entry, int32_t entryNo)
{
    bool all = true;
    const int count = state().KeyIndexCount;
    for (int n = 1; n <= count && n < static_cast<int>(keySlots.size()); ++n) {
        const KeyIndexSlot& slot = keySlots[static_cast<size_t>(n)];
        if (slot.FieldNo < 0 || slot.FieldNo >= kFieldCount)
            continue;
        if (!NdxDeleteKey(slot.Handle, entryKey(entry, slot.FieldNo), entryNo))
            all = false;
    }
    return all;
}

void DeleteKeyIndexFiles()
{
    const ProgramState& s = state();
    for (int f = 0; f < kFieldCount; ++f)
        if (IsKeyField(s.Fields[static_cast<size_t>(f)].Attr))
            DeleteFieldIndex(f, s.CatName);
}

} // namespace qiv
