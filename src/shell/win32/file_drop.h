// Files dragged from other programs: an OLE drop target that reports them
// instead of handing them to the window's content.
#pragma once

#include <ole2.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/window_change.h"

namespace qelvo::shell::win32 {

class FileDropTarget final : public IDropTarget {
 public:
  using Report = std::function<void(const FileDrag&)>;

  explicit FileDropTarget(Report report) : report_(std::move(report)) {}

  // Takes over dropping on `window` and on each of its child windows that
  // exist now (the web view's own windows), replacing their targets. Windows
  // taken over before are given back first, so calling it again picks up
  // child windows made since.
  void attach(HWND window);
  // Gives the windows back; no report is made afterwards.
  void detach();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDropTarget
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                 DWORD* effect) override;

  // The file list of a drag, in the order the source gives it; none when the
  // data holds no files.
  static std::optional<std::vector<std::string>> dragged_files(IDataObject* data);

 private:
  void report(const FileDrag& drag) {
    if (report_) report_(drag);
  }

  void revoke();

  Report report_;
  std::vector<HWND> targets_;
  ULONG references_ = 1;
  bool has_files_ = false;
};

}  // namespace qelvo::shell::win32
