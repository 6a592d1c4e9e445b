#include <dbus/dbus.h>
#include <dlfcn.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "base/utf8_text.h"
#include "console/desktop_notification.h"
#include "run/desktop_notice.h"

namespace velmora {
namespace {

// Loaded only to send the one message, so that a run that does not notify starts without it
// (and a system without it still runs).
constexpr char DbusLibrary[] = "libdbus-1.so.3";

using Clock = std::chrono::steady_clock;

struct LibraryClose {
  void operator()(void* library) const { dlclose(library); }
};
using Library = std::unique_ptr<void, LibraryClose>;

// The library's calls used here, found by name.
struct DbusCalls {
  decltype(&dbus_error_init) ErrorInit = nullptr;
  decltype(&dbus_error_free) ErrorFree = nullptr;
  decltype(&dbus_address_escape_value) AddressEscapeValue = nullptr;
  decltype(&dbus_free) Free = nullptr;
  decltype(&dbus_connection_open_private) OpenPrivate = nullptr;
  decltype(&dbus_connection_close) Close = nullptr;
  decltype(&dbus_connection_unref) Unref = nullptr;
  decltype(&dbus_connection_send_with_reply_and_block) SendWithReplyAndBlock = nullptr;
  decltype(&dbus_message_new_method_call) NewMethodCall = nullptr;
  decltype(&dbus_message_unref) MessageUnref = nullptr;
  decltype(&dbus_message_iter_init_append) IterInitAppend = nullptr;
  decltype(&dbus_message_iter_append_basic) AppendBasic = nullptr;
  decltype(&dbus_message_iter_open_container) OpenContainer = nullptr;
  decltype(&dbus_message_iter_close_container) CloseContainer = nullptr;
};

template <typename Call>
bool Find(void* library, const char* name, Call& call) {
  void* symbol = dlsym(library, name);
  call = reinterpret_cast<Call>(symbol);
  return symbol != nullptr;
}

std::optional<DbusCalls> FindCalls(void* library) {
  DbusCalls c;
  const bool found =
      Find(library, "dbus_error_init", c.ErrorInit) &&
      Find(library, "dbus_error_free", c.ErrorFree) &&
      Find(library, "dbus_address_escape_value", c.AddressEscapeValue) &&
      Find(library, "dbus_free", c.Free) &&
      Find(library, "dbus_connection_open_private", c.OpenPrivate) &&
      Find(library, "dbus_connection_close", c.Close) &&
      Find(library, "dbus_connection_unref", c.Unref) &&
      Find(library, "dbus_connection_send_with_reply_and_block", c.SendWithReplyAndBlock) &&
      Find(library, "dbus_message_new_method_call", c.NewMethodCall) &&
      Find(library, "dbus_message_unref", c.MessageUnref) &&
      Find(library, "dbus_message_iter_init_append", c.IterInitAppend) &&
      Find(library, "dbus_message_iter_append_basic", c.AppendBasic) &&
      Find(library, "dbus_message_iter_open_container", c.OpenContainer) &&
      Find(library, "dbus_message_iter_close_container", c.CloseContainer);
  return found ? std::optional<DbusCalls>(c) : std::nullopt;
}

// A DBusError, freed when it goes.
class BusError {
 public:
  explicit BusError(const DbusCalls& calls) : calls_(calls) { calls_.ErrorInit(&error_); }
  ~BusError() { calls_.ErrorFree(&error_); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  DBusError* Get() { return &error_; }

 private:
  const DbusCalls& calls_;
  DBusError error_{};
};

// A message of ours, unreferenced when it goes.
class Message {
 public:
  Message(const DbusCalls& calls, DBusMessage* message) : calls_(calls), message_(message) {}
  ~Message() {
    if (message_ != nullptr) {
      calls_.MessageUnref(message_);
    }
  }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
  DBusMessage* Get() const { return message_; }

 private:
  const DbusCalls& calls_;
  DBusMessage* message_;
};

// The D-Bus address of `place`: the environment's as it is, a socket's path escaped.
std::optional<std::string> BusAddress(const DbusCalls& calls, const SessionBusPlace& place) {
  if (!place.Address.empty()) {
    return place.Address;
  }
  char* escaped = calls.AddressEscapeValue(place.Socket.c_str());
  if (escaped == nullptr) {
    return std::nullopt;
  }
  std::string address = std::string("unix:path=") + escaped;
  calls.Free(escaped);
  return address;
}

// A private connection to the session bus, of this sender's alone, closed when it goes. Every
// wait on it ends by one deadline, the connection's set-up included.
class BusConnection {
 public:
  BusConnection(const DbusCalls& calls, const std::string& address, Clock::time_point deadline)
      : calls_(calls), deadline_(deadline) {
    BusError error(calls_);
    connection_ = calls_.OpenPrivate(address.c_str(), error.Get());
    // A bus takes nothing before the Hello that names the connection.
    if (connection_ != nullptr) {
      const Message hello(calls_,
                          calls_.NewMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                               "org.freedesktop.DBus", "Hello"));
      registered_ = hello.Get() != nullptr && Call(hello.Get());
    }
  }
  ~BusConnection() {
    if (connection_ != nullptr) {
      calls_.Close(connection_);
      calls_.Unref(connection_);
    }
  }
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;

  bool Registered() const { return registered_; }

  // Sends `message` and waits for its answer until the deadline; true when it came and was
  // not an error.
  bool Call(DBusMessage* message) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    if (left <= 0) {
      return false;
    }
    BusError error(calls_);
    const Message reply(calls_, calls_.SendWithReplyAndBlock(connection_, message,
                                                             static_cast<int>(left), error.Get()));
    return reply.Get() != nullptr;
  }

 private:
  const DbusCalls& calls_;
  Clock::time_point deadline_;
  DBusConnection* connection_ = nullptr;
  bool registered_ = false;
};

// Notify's arguments: application name, no notification to replace, icon, summary, body, no
// actions, the desktop entry's hint, the service's own time-out. False when the library had
// no memory for them.
bool AppendNotice(const DbusCalls& calls, DBusMessage* message, const std::string& summary,
                  const std::string& body) {
  const char* app = NoticeAppName;
  const dbus_uint32_t replaces = 0;
  const char* icon = NoticeIcon;
  const char* summaryText = summary.c_str();
  const char* bodyText = body.c_str();
  const char* hintName = NoticeDesktopEntryHint;
  const char* hintValue = NoticeDesktopEntry;
  const dbus_int32_t expiry = NoticeExpiry;
  DBusMessageIter arguments;
  DBusMessageIter actions;
  DBusMessageIter hints;
  DBusMessageIter entry;
  DBusMessageIter value;
  calls.IterInitAppend(message, &arguments);
  return calls.AppendBasic(&arguments, DBUS_TYPE_STRING, &app) &&
         calls.AppendBasic(&arguments, DBUS_TYPE_UINT32, &replaces) &&
         calls.AppendBasic(&arguments, DBUS_TYPE_STRING, &icon) &&
         calls.AppendBasic(&arguments, DBUS_TYPE_STRING, &summaryText) &&
         calls.AppendBasic(&arguments, DBUS_TYPE_STRING, &bodyText) &&
         calls.OpenContainer(&arguments, DBUS_TYPE_ARRAY, "s", &actions) &&
         calls.CloseContainer(&arguments, &actions) &&
         calls.OpenContainer(&arguments, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
         calls.OpenContainer(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
         calls.AppendBasic(&entry, DBUS_TYPE_STRING, &hintName) &&
         calls.OpenContainer(&entry, DBUS_TYPE_VARIANT, "s", &value) &&
         calls.AppendBasic(&value, DBUS_TYPE_STRING, &hintValue) &&
         calls.CloseContainer(&entry, &value) && calls.CloseContainer(&hints, &entry) &&
         calls.CloseContainer(&arguments, &hints) &&
         calls.AppendBasic(&arguments, DBUS_TYPE_INT32, &expiry);
}

}  // namespace

void SendDesktopNotice(const std::string& summary, const std::string& body) {
  const std::optional<SessionBusPlace> place = FindSessionBus();
  if (!place) {
    return;
  }
  const Library library(dlopen(DbusLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
  if (!library) {
    return;
  }
  const std::optional<DbusCalls> calls = FindCalls(library.get());
  if (!calls) {
    return;
  }
  const std::optional<std::string> address = BusAddress(*calls, *place);
  if (!address) {
    return;
  }
  BusConnection bus(*calls, *address, Clock::now() + std::chrono::milliseconds(NoticeAnswerMs));
  if (!bus.Registered()) {
    return;
  }
  const Message notice(
      *calls, calls->NewMethodCall(NoticeService, NoticePath, NoticeInterface, NoticeMethod));
  // The library refuses a string that is not UTF-8, and the title is the document's.
  if (notice.Get() == nullptr ||
      !AppendNotice(*calls, notice.Get(), RepairUtf8(summary), RepairUtf8(body))) {
    return;
  }
  // The answer (or the bus's error when no service runs) is not needed, only awaited.
  static_cast<void>(bus.Call(notice.Get()));
}

}  // namespace velmora
