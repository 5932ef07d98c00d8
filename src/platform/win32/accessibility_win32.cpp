/*
 * Gives screen readers a name, value, role, state and press action for the program's windows where
 * the system's own objects fall short. AttachReaderFacts puts ReaderFactsProc in front of a
 * control; on WM_GETOBJECT that calls AnswerGetObject, which wraps the system's accessible object
 * in an AccessibleProxy with its own copy of the facts. SetPanelText goes the other way and tells
 * readers of new panel text by a window event and, for a new line, a UI Automation notification.
 * System functions are looked up once, at first need; where one is missing, that part is left out.
 */
#include "accessibility_win32.h"

#include <oleacc.h>
#include <uiautomationcore.h>

#include <utility>

#include "system_function.h"

namespace yaoheng::platform::win32 {
namespace {

// Whether a reader has asked any of the program's windows for its object. Until then
// nothing is loaded for readers and no UI Automation call is made.
bool g_reader_seen = false;

// COM, MSAA and BSTRs, loaded when a reader first asks: a program that is never read
// neither loads nor starts them.
struct ReaderLibraries {
  decltype(&CoInitializeEx) co_initialize = nullptr;
  decltype(&CreateStdAccessibleObject) create_standard = nullptr;
  decltype(&LresultFromObject) result_from_object = nullptr;
  decltype(&SysAllocStringLen) alloc_string = nullptr;
  decltype(&SysFreeString) free_string = nullptr;
  // All or nothing: callers test this once and then use the pointers without further checks.
  bool complete() const {
    return co_initialize != nullptr && create_standard != nullptr &&
           result_from_object != nullptr && alloc_string != nullptr && free_string != nullptr;
  }
};

// The static is filled on the first call and kept, so a failed lookup is not tried again. COM is
// started only when every function was found.
const ReaderLibraries& Libraries() {
  static const ReaderLibraries loaded = [] {
    ReaderLibraries libraries;
    const HMODULE ole = LoadSystemLibrary(L"ole32.dll");
    const HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll");
    const HMODULE oleaut = LoadSystemLibrary(L"oleaut32.dll");
    Resolve(ole, "CoInitializeEx", libraries.co_initialize);
    Resolve(oleacc, "CreateStdAccessibleObject", libraries.create_standard);
    Resolve(oleacc, "LresultFromObject", libraries.result_from_object);
    Resolve(oleaut, "SysAllocStringLen", libraries.alloc_string);
    Resolve(oleaut, "SysFreeString", libraries.free_string);
    // The object is handed over by COM on this thread, the program's only one.
    if (libraries.complete()) libraries.co_initialize(nullptr, COINIT_APARTMENTTHREADED);
    return libraries;
  }();
  return loaded;
}

// In MSAA, a child id of CHILDID_SELF means the object itself; other ids mean its parts, which the
// facts do not describe.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The text becomes a new BSTR that the caller must free. The allocator is called unchecked, which
// holds because a proxy is created only after AnswerGetObject has found the libraries complete.
HRESULT ReturnString(const std::wstring& text, BSTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = Libraries().alloc_string(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The system's object for a window with the program's facts laid over it. Everything
// not about the object itself goes to the system's object unchanged.
class AccessibleProxy final : public IAccessible {
 public:
  // Takes over the caller's reference to inner without adding one; the destructor releases it.
  AccessibleProxy(HWND window, IAccessible* inner, ReaderFacts facts)
      : window_(window), inner_(inner), facts_(std::move(facts)) {}
  AccessibleProxy(const AccessibleProxy&) = delete;
  AccessibleProxy& operator=(const AccessibleProxy&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // IDispatch is answered here as well, since the system's object would otherwise hand out
    // itself and the facts would be bypassed.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // IOleWindow, IEnumVARIANT and the like: the system's object knows the window.
    return inner_->QueryInterface(riid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because refs_ is gone once the object has deleted itself.
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return inner_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return inner_->GetTypeInfo(index, lcid, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override {
    return inner_->GetIDsOfNames(riid, names, count, lcid, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                                   UINT* arg_error) override {
    return inner_->Invoke(id, riid, lcid, flags, params, result, info, arg_error);
  }

  // IAccessible: what this program knows better.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // An empty name means there is nothing to add, and the system's name stands.
    if (IsSelf(child) && !facts_.name.empty()) return ReturnString(facts_.name, name);
    return inner_->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    // Goes through get_accName, so the value matches the name a reader gets, including the
    // system's name when the facts have none.
    if (IsSelf(child) && facts_.name_is_value) return get_accName(child, value);
    return inner_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    // Role 0 stands for no override. The system's object is not asked at all when the facts give a
    // role.
    if (IsSelf(child) && facts_.role != 0 && role != nullptr) {
      role->vt = VT_I4;
      role->lVal = facts_.role;
      return S_OK;
    }
    return inner_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    // The system's state is fetched first and bits are only added to it, so live states such as
    // focus survive: 0x100000 with an extra 0x40 becomes 0x100040.
    const HRESULT hr = inner_->get_accState(child, state);
    if (SUCCEEDED(hr) && IsSelf(child) && state != nullptr && state->vt == VT_I4) {
      state->lVal |= static_cast<LONG>(facts_.extra_state);
    }
    return hr;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    // Names the action that accDoDefaultAction carries out; both depend on the same fact, so a
    // reader is not offered a press that goes elsewhere.
    if (IsSelf(child) && facts_.press) return ReturnString(L"Press", action);
    return inner_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (IsSelf(child) && facts_.press) {
      // Posted: the click's run must not hold the reader's call for its whole length.
      return PostMessageW(window_, BM_CLICK, 0, 0) ? S_OK : E_FAIL;
    }
    return inner_->accDoDefaultAction(child);
  }

  // IAccessible: the system's.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return inner_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return inner_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return inner_->get_accChild(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    return inner_->get_accDescription(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override {
    return inner_->get_accHelp(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return inner_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    return inner_->get_accKeyboardShortcut(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    return inner_->get_accFocus(out);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    return inner_->get_accSelection(out);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return inner_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return inner_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return inner_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* out) override {
    return inner_->accHitTest(x, y, out);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return inner_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return inner_->put_accValue(child, value);
  }

 private:
  // Private, so the object can be ended only through Release and cannot be put on the stack.
  ~AccessibleProxy() { inner_->Release(); }

  // Starts at 1, the reference of whoever created the object.
  LONG refs_ = 1;
  HWND window_;
  IAccessible* inner_;
  ReaderFacts facts_;
};

// A system control's own window procedure and facts, kept in the control's user data
// (which the system's controls leave to the program) and freed with the control. A plain
// window procedure in front of the control's: the common controls' subclassing looks its
// data up in a window property on every message, which under Wine is a server call.
struct Subclassed {
  // Called for every message that is not answered here, and put back when the control goes.
  WNDPROC original;
  ReaderFacts facts;
};

// Stands in front of a control's own procedure, answers requests for its accessible object and
// passes everything else on. A request that AnswerGetObject declines also reaches the original
// procedure, so the system's default answer still applies.
LRESULT CALLBACK ReaderFactsProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* subclassed = reinterpret_cast<Subclassed*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (subclassed == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  // Copied out because the WM_NCDESTROY branch deletes the structure before the final call needs
  // the pointer.
  const WNDPROC original = subclassed->original;
  if (message == WM_GETOBJECT) {
    LRESULT result = 0;
    if (AnswerGetObject(window, wparam, lparam, subclassed->facts, &result)) return result;
  } else if (message == WM_NCDESTROY) {
    // WM_NCDESTROY is the last message a window gets, so the data can be freed here. The original
    // procedure is restored first; nothing then leads back to the freed structure, and the control
    // still sees the message below.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    delete subclassed;
  }
  return CallWindowProcW(original, window, message, wparam, lparam);
}

// UI Automation's notification event, where the system has it (Windows 10 1709 and
// later; Wine 8 has none): found at run time, so the program starts without it.
using RaiseNotification = HRESULT(WINAPI*)(IRawElementProviderSimple*, int kind, int processing,
                                           BSTR text, BSTR activity);
using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
using ClientsAreListening = BOOL(WINAPI*)();

struct UiAutomation {
  RaiseNotification raise = nullptr;
  HostProviderFromHwnd host = nullptr;
  ClientsAreListening listening = nullptr;
};

const UiAutomation& LoadUiAutomation() {
  static const UiAutomation loaded = [] {
    UiAutomation uia;
    HMODULE core = LoadSystemLibrary(L"uiautomationcore.dll");
    Resolve(core, "UiaRaiseNotificationEvent", uia.raise);
    Resolve(core, "UiaHostProviderFromHwnd", uia.host);
    Resolve(core, "UiaClientsAreListening", uia.listening);
    // A partial set is cleared, so testing raise alone tells whether all three are there.
    if (uia.raise == nullptr || uia.host == nullptr || uia.listening == nullptr) uia = {};
    return uia;
  }();
  return loaded;
}

// Sends one line to listening UI Automation clients as a notification from the panel. Each missing
// piece ends the attempt quietly; the name change event sent by SetPanelText does not depend on
// it.
void AnnounceByUiAutomation(HWND panel, const std::wstring& line) {
  const UiAutomation& uia = LoadUiAutomation();
  // Asked before the provider and strings are made, so nothing is built when no client listens.
  if (uia.raise == nullptr || !uia.listening()) return;
  IRawElementProviderSimple* provider = nullptr;
  if (FAILED(uia.host(panel, &provider)) || provider == nullptr) return;
  const ReaderLibraries& libraries = Libraries();
  if (!libraries.complete()) return;
  const std::wstring activity_id = L"yaoheng.panel.line";
  BSTR text = libraries.alloc_string(line.data(), static_cast<UINT>(line.size()));
  BSTR activity = libraries.alloc_string(activity_id.data(), static_cast<UINT>(activity_id.size()));
  // NotificationKind_Other, NotificationProcessing_All: spoken in turn, interrupting
  // nothing.
  constexpr int kKindOther = 4;
  constexpr int kProcessingAll = 2;
  uia.raise(provider, kKindOther, kProcessingAll, text, activity);
  // Both strings and the provider reference belong to this function, and are given up only after
  // the call that uses them.
  libraries.free_string(activity);
  libraries.free_string(text);
  provider->Release();
}

}  // namespace

// The flag is only ever set, not cleared: once a reader has asked, ReaderSeen stays true until the
// program ends.
void NoteReaderAsked() { g_reader_seen = true; }

bool ReaderSeen() { return g_reader_seen; }

// Answers WM_GETOBJECT for a window. True means *result holds the value its procedure must return;
// false leaves *result untouched, and the caller passes the message on.
bool AnswerGetObject(HWND window, WPARAM wparam, LPARAM lparam, const ReaderFacts& facts,
                     LRESULT* result) {
  // Set before any test, so a request for another object, or one that cannot be met, still counts
  // as a reader asking.
  g_reader_seen = true;
  // Object ids are negative 32-bit numbers, while lparam may be 64 bits wide without the sign
  // extended: 0x00000000FFFFFFFC is cut to -4, which is OBJID_CLIENT.
  if (static_cast<LONG>(lparam) != OBJID_CLIENT) return false;
  const ReaderLibraries& libraries = Libraries();
  if (!libraries.complete()) return false;
  IAccessible* inner = nullptr;
  if (FAILED(libraries.create_standard(window, OBJID_CLIENT, IID_IAccessible,
                                       reinterpret_cast<void**>(&inner))) ||
      inner == nullptr) {
    return false;
  }
  auto* proxy = new AccessibleProxy(window, inner, facts);
  *result = libraries.result_from_object(IID_IAccessible, wparam, proxy);
  // Drops the creator's reference. LresultFromObject holds its own while the reader needs the
  // object; if it took none, the proxy is deleted here along with its hold on the system's object.
  proxy->Release();
  return true;
}

// Copies the facts and routes the control's messages through ReaderFactsProc. User data already in
// use is left alone and the call fails, which also keeps a control from being attached twice.
bool AttachReaderFacts(HWND control, const ReaderFacts& facts) {
  if (GetWindowLongPtrW(control, GWLP_USERDATA) != 0) return false;
  auto* subclassed = new Subclassed{nullptr, facts};
  // Stored before the procedure is swapped, because ReaderFactsProc finds its data there; without
  // it messages would go to DefWindowProcW instead of the control's own procedure.
  SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(subclassed));
  subclassed->original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReaderFactsProc)));
  // No previous procedure means the swap failed, so the user data is cleared before the structure
  // it points to is freed.
  if (subclassed->original == nullptr) {
    SetWindowLongPtrW(control, GWLP_USERDATA, 0);
    delete subclassed;
    return false;
  }
  return true;
}

// Stores the panel's whole text for readers and announces the change. A null new_line sends only
// the name change event, with no line to be spoken.
void SetPanelText(HWND panel, const std::wstring& text, const std::wstring* new_line) {
  // The panel draws no caption: its window text is there for readers only.
  DefWindowProcW(panel, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // Comes after the text is stored, so a reader that asks for the name in response gets the new
  // one.
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, panel, OBJID_CLIENT, CHILDID_SELF);
  if (new_line != nullptr) AnnounceByUiAutomation(panel, *new_line);
}

}  // namespace yaoheng::platform::win32
