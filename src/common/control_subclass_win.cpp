#include "common/control_subclass_win.h"

#include <new>
#include <vector>

namespace pd {

struct SubclassChain {
  struct Layer {
    SubclassHandler handler;
    void* data;
    SubclassDispose dispose;
  };
  WNDPROC own = nullptr;
  std::vector<Layer> layers;

  LRESULT Call(HWND hwnd, std::size_t below, UINT msg, WPARAM wp, LPARAM lp) const {
    if (below == 0) return CallWindowProcW(own, hwnd, msg, wp, lp);
    const Layer& layer = layers[below - 1];
    return layer.handler(SubclassNext(hwnd, *this, below - 1), msg, wp, lp, layer.data);
  }
};

namespace {

SubclassChain* ChainOf(HWND hwnd) {
  return reinterpret_cast<SubclassChain*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK ChainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  SubclassChain* chain = ChainOf(hwnd);
  if (!chain) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg != WM_NCDESTROY) return chain->Call(hwnd, chain->layers.size(), msg, wp, lp);
  // The last message: the control's own procedure takes it back, and the handlers go.
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain->own));
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  const LRESULT result = chain->Call(hwnd, chain->layers.size(), msg, wp, lp);
  for (const SubclassChain::Layer& layer : chain->layers)
    if (layer.dispose) layer.dispose(layer.data);
  delete chain;
  return result;
}

}  // namespace

LRESULT SubclassNext::operator()(UINT msg, WPARAM wp, LPARAM lp) const {
  return chain_.Call(hwnd_, below_, msg, wp, lp);
}

bool AddSubclass(HWND control, SubclassHandler handler, void* data, SubclassDispose dispose) {
  SubclassChain* chain = ChainOf(control);
  const bool ours = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC)) == &ChainProc;
  if (!chain || !ours) {
    if (chain || !control) {  // another's data in the slot
      if (dispose) dispose(data);
      return false;
    }
    chain = new (std::nothrow) SubclassChain;
    if (!chain) {
      if (dispose) dispose(data);
      return false;
    }
    chain->own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(chain));
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChainProc));
  }
  try {
    chain->layers.push_back({handler, data, dispose});
  } catch (const std::bad_alloc&) {
    if (dispose) dispose(data);
    return false;
  }
  return true;
}

}  // namespace pd
