/*
 * Answers OLE's drag calls and hands dropped paths to a callback. DragEnter asks the data object
 * once and keeps the answer for DragOver; Drop asks again, fetches the list, converts it and calls
 * back. The object lives by its reference count.
 */
#include "windows/file_drop_target_win.h"

#include <shellapi.h>

#include <new>
#include <string>

#include "common/wide_win.h"

namespace pd {

namespace {

FORMATETC FileListFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

bool OffersFileList(IDataObject* data) {
  if (!data) return false;
  FORMATETC format = FileListFormat();
  return data->QueryGetData(&format) == S_OK;
}

}  // namespace

DWORD FileDropEffect(bool offersFileList, DWORD allowedEffects) {
  // A source allowing copy and move (1 | 2) gets 1; one allowing only move gets 0, which is
  // DROPEFFECT_NONE.
  return offersFileList ? (allowedEffects & DROPEFFECT_COPY) : DROPEFFECT_NONE;
}

std::vector<Text> DroppedPaths(HDROP drop) {
  std::vector<Text> paths;
  // Index 0xFFFFFFFF asks for the number of files instead of a name.
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    UINT length = DragQueryFileW(drop, i, nullptr, 0);
    // The reported length leaves out the closing null, but the buffer size must count it: 12 units
    // need 13. The resize below drops it again.
    std::wstring path(length + 1, L'\0');
    UINT got = DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(got);
    paths.push_back(ToText(path));
  }
  return paths;
}

FileDropTarget::FileDropTarget(OnDrop onDrop) : onDrop_(std::move(onDrop)) {}

HRESULT FileDropTarget::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
    *object = static_cast<IDropTarget*>(this);
    // The pointer handed out counts as a reference, which the caller must release.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG FileDropTarget::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG FileDropTarget::Release() {
  LONG left = InterlockedDecrement(&refs_);
  // The count is in a local, so the return touches no member after the delete.
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT FileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  // Kept because DragOver is not given the data object.
  offersFileList_ = OffersFileList(data);
  *effect = FileDropEffect(offersFileList_, *effect);
  return S_OK;
}

HRESULT FileDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  *effect = FileDropEffect(offersFileList_, *effect);
  return S_OK;
}

HRESULT FileDropTarget::DragLeave() {
  offersFileList_ = false;
  return S_OK;
}

HRESULT FileDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  // A drop ends the drag without a DragLeave, so the flag is cleared here too.
  offersFileList_ = false;
  bool fileList = OffersFileList(data);
  *effect = FileDropEffect(fileList, *effect);
  // A source that does not allow copying gets nothing, as it was told while dragging.
  if (*effect == DROPEFFECT_NONE) return S_OK;
  FORMATETC format = FileListFormat();
  STGMEDIUM medium{};
  if (data->GetData(&format, &medium) != S_OK) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  try {
    std::vector<Text> paths;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal)
      paths = DroppedPaths(static_cast<HDROP>(medium.hGlobal));
    // Empty after Detach, so a late drop is not passed on.
    if (onDrop_) onDrop_(paths);
  } catch (...) {
    // Nothing escapes into OLE's drag loop.
  }
  // Placed after the catch, so the medium is released even when the callback throws.
  ReleaseStgMedium(&medium);
  return S_OK;
}

}  // namespace pd
