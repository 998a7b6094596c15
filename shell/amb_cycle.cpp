// The parameter cycle: the get-parameters step with backup and Cancel, the go
// step, the frame around every effect run and the selection helpers.
#include <cstring>
#include <vector>

#include "shell/amb_shell.h"

namespace amb {

namespace {

// matchSelected copies each kind into a fixed array of three specs, so a longer table here needs
// that array enlarged as well.
constexpr int16_t kTextKinds[3] = {kTextArt, kTextPathArt, kTextRunArt};
constexpr int16_t kPathKinds[3] = {kCompoundPathArt, kPathArt, kMysteryPathArt};
constexpr int16_t kPlainPathKinds[2] = {kPathArt, kMysteryPathArt};

void freeList(MdHandle* list) {
    if (*list) sMdMemory->disposeHandle(*list);
    *list = nullptr;
}

// On success the caller owns the list and must dispose of it; on every error the list is null and
// the count 0, so there is nothing to free. A search that finds nothing counts as an error, which
// is why callers may read the first entry unchecked.
ErrorCode matchSelected(const int16_t* kinds, int16_t kindCount, MdHandle* list, int32_t* count) {
    MatchingArtSpec specs[3];
    for (int16_t i = 0; i < kindCount; ++i) specs[i] = {kinds[i], kArtSelected, kArtSelected};
    *list = nullptr;
    *count = 0;
    if (ErrorCode err = sMatchingArt->getMatchingArt(specs, kindCount, list, count)) {
        freeList(list);
        *count = 0;
        return err;
    }
    if (*count <= 0 || !*list) {
        freeList(list);
        *count = 0;
        return kBadSelectionErr;
    }
    return kNoErr;
}

// Runs the module's own search only for its error code and drops the list at once.
ErrorCode checkSelection() {
    MdHandle list = nullptr;
    int32_t count = 0;
    int32_t points = 0;
    ErrorCode err = kNoErr;
    switch (thisModule().selectionCheck) {
        case SelectionCheck::None: return kNoErr;
        case SelectionCheck::TextArt:
        case SelectionCheck::PathArt: err = findSelectedArt(&list, &count); break;
        case SelectionCheck::SelectedPaths: err = findSelectedPaths(&list, &count, &points, 0); break;
    }
    if (err == kNoErr) freeList(&list);
    return err;
}

// A new record: cleared, then the filter's defaults. A record whose defaults
// cannot be written is disposed again, so the host never keeps a half-made one.
ErrorCode createRecord(FilterMessage* message) {
    MdHandle handle = nullptr;
    if (ErrorCode err = sMdMemory->newHandle(kFilter.recordSize, &handle)) return err;
    if (!handle || !*handle) {
        if (handle) sMdMemory->disposeHandle(handle);
        return kNoRecordErr;
    }
    void* record = *handle;
    std::memset(record, 0, static_cast<size_t>(kFilter.recordSize));
    if (kFilter.initRecord) {
        if (ErrorCode err = kFilter.initRecord(record, message)) {
            sMdMemory->disposeHandle(handle);
            return err;
        }
    }
    // Written after initRecord, so no default can leave a new record claiming a drawn preview or a
    // saved place.
    cycleField(record, kFilter.fields.previewApplied) = 0;
    if (kFilter.fields.dialogBoundsSaved >= 0) cycleField(record, kFilter.fields.dialogBoundsSaved) = 0;
    message->parameters = handle;
    return kNoErr;
}

}  // namespace

// The selection is checked first, so a bad one neither creates a record nor opens the dialog.
// Dialog procs write straight into the record while the user works, so Cancel needs the byte copy
// taken beforehand.
ErrorCode getParameters(FilterMessage* message) {
    if (ErrorCode err = checkSelection()) return err;
    if (!message->parameters) {
        if (ErrorCode err = createRecord(message)) return err;
    }
    MdHandle handle = message->parameters;
    if (!*handle) return kNoRecordErr;
    const size_t size = static_cast<size_t>(kFilter.recordSize);
    std::vector<unsigned char> backup(size);
    std::memcpy(backup.data(), *handle, size);

    const int32_t closedBy =
        sAdmDialog->modal(message->d.pluginRef, thisModule().dialogName, 16100, 0, kFilter.dialogInit, handle);
    if (closedBy == 1) return kNoErr;

    if (ErrorCode err = sUndo->undoChanges()) return err;
    std::memcpy(*handle, backup.data(), size);
    // The backup may carry a 1 from before. With the drawing just undone, that 1 would let the
    // next go step skip the effect and leave the art unchanged.
    cycleField(*handle, kFilter.fields.previewApplied) = 0;
    return kCanceledErr;
}

// A "Go" that finds no record (never sent by a host that follows the protocol)
// runs the filter with its defaults: the record is created as the first
// get-parameters step would, and the host keeps it.
ErrorCode runGo(FilterMessage* message) {
    if (!message->parameters) {
        if (ErrorCode err = createRecord(message)) return err;
    }
    MdHandle handle = message->parameters;
    if (!*handle) return kNoRecordErr;
    cycleField(*handle, kFilter.fields.goMode) = 1;
    return kFilter.effect(handle);
}

// True tells the effect to stop and return *result, false to go on drawing. After a preview with
// previewApplied 1, a go run (goMode 1) returns true with kNoErr and the preview stands as the
// result; another preview (goMode 0) undoes the old drawing first, so runs do not pile up.
bool beginEffect(void* record, ErrorCode* result) {
    int32_t& goMode = cycleField(record, kFilter.fields.goMode);
    int32_t& previewApplied = cycleField(record, kFilter.fields.previewApplied);
    if (goMode == 1 && previewApplied == 1) {
        // Used up once: a second go on the same record must run the effect again.
        previewApplied = 0;
        *result = kNoErr;
        return true;
    }
    if (ErrorCode err = sUndo->undoChanges()) {
        *result = err;
        return true;
    }
    *result = kNoErr;
    return false;
}

void endEffect(void* record) {
    if (cycleField(record, kFilter.fields.goMode) == 0) sDocument->redrawDocument();
}

ErrorCode findSelectedArt(MdHandle* list, int32_t* count) {
    const int16_t* kinds = thisModule().selectionCheck == SelectionCheck::TextArt ? kTextKinds : kPathKinds;
    return matchSelected(kinds, 3, list, count);
}

// firstOnly limits the points counted, not the list. Three paths of 4, 6 and 10 segments give a
// total of 20, or 4 with firstOnly, and a count of 3 both times.
ErrorCode findSelectedPaths(MdHandle* list, int32_t* count, int32_t* pointTotal, Boolean32 firstOnly) {
    *pointTotal = 0;
    if (ErrorCode err = matchSelected(kPlainPathKinds, 2, list, count)) return err;
    const auto* arts = static_cast<const ArtHandle*>(**list);
    const int32_t counted = firstOnly ? 1 : *count;
    int32_t total = 0;
    for (int32_t i = 0; i < counted; ++i) {
        int16_t n = 0;
        if (ErrorCode err = sPath->getPathSegmentCount(arts[i], &n)) {
            freeList(list);
            *count = 0;
            return err;
        }
        total += n;
    }
    *pointTotal = total;
    return kNoErr;
}

}  // namespace amb
