#include "support/data_object.h"

#include <shlobj.h>

#include <cstring>

namespace pd::test {

OneFormatData* OneFormatData::FileList(const std::vector<std::wstring>& paths) {
  DROPFILES header{};
  header.pFiles = sizeof header;
  header.fWide = TRUE;
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  for (const std::wstring& p : paths)
    bytes.append(reinterpret_cast<const char*>(p.c_str()), (p.size() + 1) * sizeof(wchar_t));
  bytes.append(sizeof(wchar_t), '\0');  // the list ends with an empty name
  return new OneFormatData(CF_HDROP, bytes);
}

OneFormatData* OneFormatData::PlainText(const std::wstring& text) {
  return new OneFormatData(
      CF_UNICODETEXT,
      std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t)));
}

HRESULT OneFormatData::QueryInterface(REFIID riid, void** object) {
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
    *object = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG OneFormatData::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG OneFormatData::Release() {
  LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT OneFormatData::QueryGetData(FORMATETC* format) {
  if (!format) return E_INVALIDARG;
  if (format->cfFormat != format_ || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
  return S_OK;
}

HRESULT OneFormatData::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!medium) return E_INVALIDARG;
  HRESULT ok = QueryGetData(format);
  if (ok != S_OK) return ok;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(GlobalLock(copy), bytes_.data(), bytes_.size());
  GlobalUnlock(copy);
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = copy;
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT OneFormatData::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
  if (direction != DATADIR_GET) return E_NOTIMPL;
  FORMATETC one{format_, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  return SHCreateStdEnumFmtEtc(1, &one, out);
}

HRESULT DropAtOnce::QueryInterface(REFIID riid, void** object) {
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
    *object = static_cast<IDropSource*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

}  // namespace pd::test
