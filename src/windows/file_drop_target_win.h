#pragma once
// An OLE drop target that takes file lists only (CF_HDROP), and only as a copy.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <functional>
#include <vector>

#include "common/text.h"

namespace pd {

// The drop effect for a drag: copy when the data is a file list and the source allows
// copying, else none (the data cannot be dropped).
DWORD FileDropEffect(bool offersFileList, DWORD allowedEffects);
// The paths of a file list, in the list's order.
std::vector<Text> DroppedPaths(HDROP drop);

class FileDropTarget final : public IDropTarget {
 public:
  using OnDrop = std::function<void(const std::vector<Text>& paths)>;
  explicit FileDropTarget(OnDrop onDrop);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDropTarget
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL pt,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override;

  // The window stops handing drops on; OLE may still hold the object a while.
  void Detach() { onDrop_ = nullptr; }

 private:
  ~FileDropTarget() = default;
  LONG refs_ = 1;
  bool offersFileList_ = false;
  OnDrop onDrop_;
};

}  // namespace pd
