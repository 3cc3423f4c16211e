#include "ui/monitor_profile.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "colour/colour_transform.h"
#include "core/error.h"

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace pixmend {
namespace {

// A profile larger than this is not taken from the display server.
constexpr std::uint32_t kLargestProfileBytes = 16u << 20;

#if QT_CONFIG(xcb)
// xcb's replies are malloc'ed and freed by the caller.
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The bytes of the root window's _ICC_PROFILE property; empty when there is
// none or it is not a list of bytes.
std::vector<std::uint8_t> rootWindowProfile() {
  auto* x11 =
      qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return {};
  xcb_connection_t* connection = x11->connection();
  static constexpr char kName[] = "_ICC_PROFILE";
  const XcbReply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName),
                            nullptr),
      &std::free);
  if (atom == nullptr || atom->atom == XCB_ATOM_NONE) return {};
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen == nullptr) return {};
  const XcbReply<xcb_get_property_reply_t> property(
      xcb_get_property_reply(
          connection,
          xcb_get_property(connection, 0, screen->root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0,
                           kLargestProfileBytes / 4),
          nullptr),
      &std::free);
  // The property holds the profile's bytes (format 8); a longer one than
  // asked for is not taken in part.
  if (property == nullptr || property->format != 8 || property->bytes_after != 0) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(property.get()));
  const int length = xcb_get_property_value_length(property.get());
  if (bytes == nullptr || length <= 0) return {};
  return {bytes, bytes + length};
}
#else
std::vector<std::uint8_t> rootWindowProfile() { return {}; }
#endif

// The screen's profile of bytes, or sRGB when pictures cannot be converted to it.
SharedProfile usableScreenProfile(const std::vector<std::uint8_t>& bytes) {
  SharedProfile profile = ColourProfile::fromIcc(bytes);
  if (profile == nullptr || profile->space() != ProfileSpace::Rgb || profile->isSrgb()) {
    return ColourProfile::srgb();
  }
  try {
    // A profile that only describes a device's input cannot take pictures.
    ColourTransform::between(ColourProfile::srgb(), profile, TransformLayout::Bgr,
                             TransformLayout::Bgr);
  } catch (const Error&) {
    return ColourProfile::srgb();
  }
  return profile;
}

}  // namespace

SharedProfile monitorProfile() {
  // The last profile read, kept so that a screen's profile is checked once.
  static std::vector<std::uint8_t> lastBytes;
  static SharedProfile last = ColourProfile::srgb();
  std::vector<std::uint8_t> bytes = rootWindowProfile();
  if (bytes != lastBytes) {
    last = bytes.empty() ? ColourProfile::srgb() : usableScreenProfile(bytes);
    lastBytes = std::move(bytes);
  }
  return last;
}

}  // namespace pixmend
