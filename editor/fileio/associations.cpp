// Dialog IDD_EXTENS and the registry work behind it.
#include "fileio/associations.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/settings.h"
#include "fileio/associations_core.h"
#include "orv/fileio.h"
#include "orv/regkeys.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/ui.h"

namespace {

constexpr DWORD kValueBytes = orv::kAssociationRecordBytes;

std::string AssociationFilePath() {
    return std::string(gUi.programDirectory) + "\\" + orv::kAssociationFileName;
}

// When the file cannot be opened the vector stays empty, and the parser is called with size 0 and
// a pointer that may be null.
void ReadAssociationFile(scan::AssociationRecords* out) {
    std::vector<uint8_t> bytes;
    orv::FileView view;
    if (view.open(AssociationFilePath().c_str(), uint64_t(1) << 20))
        bytes.assign(view.data(), view.data() + view.size());
    scan::ParseAssociationFile(bytes.data(), bytes.size(), out);
}

// The result is that of commit, so a caller sees true only after the writer has finished the whole
// file.
bool WriteAssociationFile(const scan::AssociationRecords& records) {
    uint8_t bytes[scan::kAssociationFileBytes];
    scan::WriteAssociationRecords(records, bytes);
    orv::SafeWriter writer;
    if (!writer.open(AssociationFilePath().c_str())) return false;
    writer.write(bytes, sizeof bytes);
    return writer.commit();
}

// The key's default value as text (at most kValueBytes - 1 characters);
// false when there is none or it is not text.
bool ReadDefaultValue(HKEY key, char (&out)[kValueBytes]) {
    // The size passed in is one less than the buffer, which leaves room for a terminator when the
    // stored value has none. A value too long for it makes the query fail and counts as missing;
    // it is not cut.
    DWORD type = 0, size = kValueBytes - 1;
    std::memset(out, 0, sizeof out);
    if (RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<BYTE*>(out), &size) !=
        ERROR_SUCCESS)
        return false;
    out[kValueBytes - 1] = 0;
    // On false the buffer may still hold bytes of another type, so callers must not use it as
    // text.
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

bool WriteDefaultValue(HKEY key, const char* value) {
    // The length of a REG_SZ value includes its terminator, hence the + 1. The empty name
    // addresses the key's default value.
    return RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          DWORD(std::strlen(value) + 1)) == ERROR_SUCCESS;
}

// Creates the key and any missing parents on the path, then sets its default value. Needs write
// access to the machine hive and returns false without it.
bool SetKeyDefault(const char* path, const char* value) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok = WriteDefaultValue(key, value);
    RegCloseKey(key);
    return ok;
}

// The class the extensions point at opens them with this program. The
// installer registers it; where it did not (a program run from its build
// folder), the class is made here, with the program's path and the
// document's path each quoted so that spaces in them survive.
void EnsureProductClass() {
    char classKey[MAX_PATH], commandKey[MAX_PATH], iconKey[MAX_PATH];
    std::snprintf(classKey, sizeof classKey, orv::kClassesKeyFormat, orv::kProductFileClass);
    std::snprintf(commandKey, sizeof commandKey, "%s\\shell\\open\\command", classKey);
    std::snprintf(iconKey, sizeof iconKey, "%s\\DefaultIcon", classKey);
    HKEY key;
    // The open command decides whether the class is registered: a non-empty one is left alone,
    // whatever program it names. A missing key or an empty value falls through to the registration
    // below.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, commandKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        char value[kValueBytes];
        const bool present = ReadDefaultValue(key, value) && value[0];
        RegCloseKey(key);
        if (present) return;
    }
    char program[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, program, sizeof program);
    // A return value equal to the buffer size means the path was truncated, and a cut path must
    // not be registered.
    if (!n || n >= sizeof program) return;
    char command[MAX_PATH + 16], icon[MAX_PATH + 8];
    if (!scan::FormatOpenCommand(program, command, sizeof command)) return;
    // The suffix ",0" selects the first icon in the program file.
    std::snprintf(icon, sizeof icon, "%s,0", program);
    SetKeyDefault(classKey, orv::kProductFileClassName);
    SetKeyDefault(iconKey, icon);
    // Written last because this is the key tested above: if the function is interrupted earlier,
    // the next call does the work again.
    SetKeyDefault(commandKey, command);
}

// One extension: its key is made to point at the product or given back,
// and record gets what the association file keeps for it.
void ApplyExtension(int k, bool checked, const char* saved, char* record) {
    // Gathers what the registry and the old file say about the extension, lets PlanExtension
    // decide, and carries the plan out. The record is filled on each path, since ApplyAssociations
    // rewrites the whole file from these records.
    char path[64];
    std::snprintf(path, sizeof path, orv::kClassesKeyFormat, orv::kAssociatedExtensions[k]);
    HKEY key;
    DWORD disposition = 0;
    // Checking a box may create the key, but clearing one only opens it, so no key appears for an
    // extension that had none.
    const LONG opened =
        checked ? RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, &disposition)
                : RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key);
    if (opened != ERROR_SUCCESS) {
        // Nothing changed here, so what the file remembered still holds.
        lstrcpynA(record, saved, orv::kAssociationRecordBytes);
        return;
    }
    char value[kValueBytes];
    scan::ExtensionFound found{};
    found.checked = checked;
    // The disposition is set only by the create call. A key reached through the plain open must
    // have existed already.
    found.keyExisted = !checked || disposition == REG_OPENED_EXISTING_KEY;
    found.valueRead = ReadDefaultValue(key, value);
    // After a failed read the buffer is not valid text, so an empty string is handed on in its
    // place.
    found.value = found.valueRead ? value : "";
    found.saved = saved;
    const scan::ExtensionPlan plan = scan::PlanExtension(found);
    // A plan without a write counts as written. If a needed write fails, recordIfFailed is stored,
    // so that the file follows what the registry really holds.
    const bool written = !plan.write || WriteDefaultValue(key, plan.value);
    lstrcpynA(record, written ? plan.record : plan.recordIfFailed, orv::kAssociationRecordBytes);
    RegCloseKey(key);
}

// Lives on the stack of OnFileExtensionCommand; the modal call there does not return before the
// dialog ends, so the pointer stays valid for the handlers.
struct ExtensDialogState {
    int32_t boxes[scan::kAssociationBoxes];
};

LRESULT OnInitDialog(HWND dialog, UINT, WPARAM, LPARAM lParam) {
    auto* s = KeepDialogState<ExtensDialogState>(dialog, lParam);
    // The check boxes must have consecutive control ids in box order; OnOk reads them back the
    // same way.
    for (int i = 0; i < scan::kAssociationBoxes; ++i)
        CheckDlgButton(dialog, IDC_EXTENS_FIRST + i, s->boxes[i] ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// Stores the choices in the settings and applies them to the registry before closing. The dialog
// closes with 1 even if the association file could not be written.
LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    auto* s = DialogState<ExtensDialogState>(dialog);
    for (int i = 0; i < scan::kAssociationBoxes; ++i)
        s->boxes[i] = IsDlgButtonChecked(dialog, IDC_EXTENS_FIRST + i) == BST_CHECKED;
    SetAssociationChoices(s->boxes);
    ApplyAssociations(s->boxes);
    EndDialog(dialog, 1);
    return 0;
}

// The settings and the registry are still untouched at this point, so closing is enough to drop
// the edits.
LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    EndDialog(dialog, 0);
    return 0;
}

const CommandEntry kExtensCommands[] = {{IDOK, OnOk}, {IDCANCEL, OnCancel}};
const CommandTable kExtensCommandTable = {ORV_TABLE_SIZE(kExtensCommands), kExtensCommands,
                                          kDefaultReturnZero};

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kExtensCommandTable, dialog, wParam, lParam);
}

const MessageEntry kExtensMessages[] = {{WM_INITDIALOG, OnInitDialog}, {WM_COMMAND, OnCommand}};
const MessageTable kExtensMessageTable = {ORV_TABLE_SIZE(kExtensMessages), kExtensMessages,
                                          kDefaultReturnZero};

// A button click passes through both tables: WM_COMMAND leads to OnCommand, which looks up IDOK or
// IDCANCEL in the command table.
INT_PTR CALLBACK ExtensProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kExtensMessageTable, dialog, message, wParam, lParam);
}

} // namespace

// The old file is read first because the write at the end replaces it, and with it the remembered
// earlier values.
bool ApplyAssociations(const int32_t* boxes) {
    scan::AssociationRecords saved, records{};
    ReadAssociationFile(&saved);
    bool any = false;
    for (int i = 0; i < scan::kAssociationBoxes; ++i)
        any = any || boxes[i];
    // Comes before the loop so that the class exists before an extension points at it. With all
    // boxes clear it is not needed.
    if (any) EnsureProductClass();
    // The box is looked up through AssociationBoxOf, as extension order and box order are separate
    // numberings.
    for (int k = 0; k < orv::kAssociatedExtensionCount; ++k)
        ApplyExtension(k, boxes[scan::AssociationBoxOf(k)] != 0, saved.text[k], records.text[k]);
    return WriteAssociationFile(records);
}

// The dialog edits a copy, so Cancel leaves gSettings as it was. Its result is ignored because
// OnOk has already done the work.
LRESULT OnFileExtensionCommand(HWND window, WORD, WORD, LPARAM) {
    ExtensDialogState state{};
    for (int i = 0; i < scan::kAssociationBoxes; ++i)
        state.boxes[i] = gSettings.associations[i];
    DialogBoxParamA(GetModuleHandleA(nullptr), "IDD_EXTENS", window, ExtensProc, LPARAM(&state));
    return 0;
}
