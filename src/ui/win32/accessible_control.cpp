#include "ui/win32/accessible_control.h"

#include <oleacc.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "ui/win32/com_owner.h"

namespace velmora {
namespace {

constexpr UINT_PTR SubclassId = 0x5641;  // "VA"

bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

HRESULT TextAnswer(const std::wstring& text, BSTR* answer) {
  if (answer == nullptr) {
    return E_POINTER;
  }
  *answer = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *answer != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The standard object with our name and value. It refers to the control only by its handle:
// a client may hold it after the control is gone, when the standard object answers for both.
// COM's interfaces have no virtual destructor; the object only ever deletes itself, as its own
// type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class NamedAccessible final : public IAccessible, public IOleWindow {
 public:
  NamedAccessible(ComOwner<IAccessible> standard, HWND control, std::wstring name,
                  AccessibleControl::ValueReader value)
      : standard_(std::move(standard)), control_(control), name_(std::move(name)), value_(value) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
    } else if (id == __uuidof(IOleWindow)) {
      *object = static_cast<IOleWindow*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      // The last reference owned the object.
      std::unique_ptr<NamedAccessible> last(this);
    }
    return left;
  }

  // IOleWindow: how clients find the control from its object.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr) {
      return E_POINTER;
    }
    *window = control_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL /*enter*/) override { return E_NOTIMPL; }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* badArgument) override {
    return standard_->Invoke(member, id, locale, flags, parameters, result, exception, badArgument);
  }

  // IAccessible: ours for the control itself, the standard object's for the rest.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return IsSelf(child) ? TextAnswer(name_, name) : standard_->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (IsSelf(child) && value_ != nullptr && IsWindow(control_)) {
      return TextAnswer(value_(control_), value);
    }
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return standard_->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return standard_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return standard_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
    return standard_->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  // The name and value are the program's, not a client's to change.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT /*child*/, BSTR /*name*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return value_ != nullptr && IsSelf(child) ? E_NOTIMPL : standard_->put_accValue(child, value);
  }

 private:
  ~NamedAccessible() = default;
  friend struct std::default_delete<NamedAccessible>;

  std::atomic<ULONG> references_{1};
  ComOwner<IAccessible> standard_;
  HWND control_;
  std::wstring name_;
  AccessibleControl::ValueReader value_;
};
#pragma GCC diagnostic pop

}  // namespace

AccessibleControl::AccessibleControl(HWND control, std::wstring name, ValueReader value)
    : control_(control),
      name_(std::move(name)),
      value_(value),
      subclass_(control_, SubclassId, std::bind_front(&AccessibleControl::HandleMessage, this)) {}

std::optional<LRESULT> AccessibleControl::HandleMessage(UINT message, WPARAM wParam,
                                                        LPARAM lParam) const {
  // The object identifier is a DWORD in a pointer-sized parameter.
  if (message == WM_GETOBJECT && static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
    const LRESULT answer = ClientObject(wParam);
    if (answer > 0) {
      return answer;
    }
  }
  return std::nullopt;
}

LRESULT AccessibleControl::ClientObject(WPARAM wParam) const {
  ComOwner<IAccessible> standard;
  if (FAILED(CreateStdAccessibleObject(control_, OBJID_CLIENT, __uuidof(IAccessible),
                                       standard.Receive()))) {
    return 0;
  }
  const ComOwner<IAccessible> named(
      std::make_unique<NamedAccessible>(std::move(standard), control_, name_, value_).release());
  // The answer holds a reference of its own.
  return LresultFromObject(__uuidof(IAccessible), wParam, named.Get());
}

}  // namespace velmora
