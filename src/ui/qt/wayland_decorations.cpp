#include "ui/qt/wayland_decorations.h"

#include <wayland-client.h>

#include <memory>

namespace velmora {
namespace {

struct Disconnect {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct DestroyRegistry {
  void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};

void NoteGlobal(void* data, wl_registry* /*registry*/, std::uint32_t /*name*/,
                const char* interface, std::uint32_t /*version*/) {
  if (interface != nullptr && DecorationManagerInterface == interface) {
    *static_cast<bool*>(data) = true;
  }
}

void IgnoreRemoval(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

constexpr wl_registry_listener RegistryListener = {NoteGlobal, IgnoreRemoval};

}  // namespace

bool CompositorDrawsTitleBars() {
  const std::unique_ptr<wl_display, Disconnect> display(wl_display_connect(nullptr));
  if (!display) {
    return true;
  }
  const std::unique_ptr<wl_registry, DestroyRegistry> registry(
      wl_display_get_registry(display.get()));
  if (!registry) {
    return true;
  }
  bool offered = false;
  wl_registry_add_listener(registry.get(), &RegistryListener, &offered);
  if (wl_display_roundtrip(display.get()) < 0) {
    return true;
  }
  return offered;
}

}  // namespace velmora
