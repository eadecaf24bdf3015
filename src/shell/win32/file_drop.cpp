/*
 * Turns OLE drag events on a window and its children into calls of one stored callback. Entering
 * reads the CF_HDROP list and keeps in a flag whether there was one; hovering and leaving reuse
 * that flag, while dropping reads the list afresh. The windows that accepted registration are
 * remembered so that they can be revoked later.
 */
#include "shell/win32/file_drop.h"

#include <shellapi.h>

#include "shell/win32/system_functions.h"

namespace qelvo::shell::win32 {

namespace {

BOOL CALLBACK collect_child(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

}  // namespace

void FileDropTarget::attach(HWND window) {
  revoke();
  std::vector<HWND> windows{window};
  // EnumChildWindows descends into grandchildren too, so nested windows are covered.
  EnumChildWindows(window, collect_child, reinterpret_cast<LPARAM>(&windows));
  for (HWND target : windows) {
    // A window without a target answers DRAGDROP_E_NOTREGISTERED: fine.
    RevokeDragDrop(target);
    // Only windows that accepted are remembered, so revoke() touches no others. Registration fails
    // on a thread that has not called OleInitialize.
    if (SUCCEEDED(RegisterDragDrop(target, this))) targets_.push_back(target);
  }
}

void FileDropTarget::revoke() {
  for (HWND target : targets_) RevokeDragDrop(target);
  targets_.clear();
}

void FileDropTarget::detach() {
  revoke();
  // With the callback empty, report() does nothing even if a holder of a reference still calls in.
  report_ = nullptr;
}

HRESULT STDMETHODCALLTYPE FileDropTarget::QueryInterface(REFIID id, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// The owner keeps one reference for as long as the window lives; OLE holds
// its own while the target is registered.
ULONG STDMETHODCALLTYPE FileDropTarget::AddRef() {
  return ++references_;
}

ULONG STDMETHODCALLTYPE FileDropTarget::Release() {
  // Kept in a local because `references_` is gone once the object deletes itself.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

std::optional<std::vector<std::string>> FileDropTarget::dragged_files(IDataObject* data) {
  if (!data) return std::nullopt;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&format, &medium))) return std::nullopt;
  std::vector<std::string> paths;
  auto* drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
  if (drop) {
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      // The length leaves out the terminator: for C:\a.txt it is 8, the buffer gets 9 and resize()
      // cuts it back to 8.
      const UINT length = DragQueryFileW(drop, i, nullptr, 0);
      std::wstring path(length + 1, L'\0');
      const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
      path.resize(copied);
      paths.push_back(to_utf8(path));
    }
    GlobalUnlock(medium.hGlobal);
  }
  ReleaseStgMedium(&medium);
  return paths;
}

HRESULT STDMETHODCALLTYPE FileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL,
                                                    DWORD* effect) {
  auto files = dragged_files(data);
  has_files_ = files.has_value();
  if (effect) *effect = has_files_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  // A drag without files is reported too, as an empty list.
  report(FileDrag{FilesOver{files.value_or(std::vector<std::string>{})}});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FileDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
  if (effect) *effect = has_files_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FileDropTarget::DragLeave() {
  if (has_files_) report(FileDrag{DragCancelled{}});
  has_files_ = false;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FileDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  auto files = dragged_files(data);
  if (effect) *effect = files ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  // OLE sends no DragLeave after a drop, so the flag is reset here.
  has_files_ = false;
  report(FileDrag{FilesDropped{files.value_or(std::vector<std::string>{})}});
  return S_OK;
}

}  // namespace qelvo::shell::win32
