#include "metadata/xmp_packet.h"

#include <iostream>
#include <mutex>

#include "core/console_lock.h"

namespace pixmend {
namespace {

// Held around every call into Exempi.
std::mutex& exempiLock() {
  static std::mutex lock;
  return lock;
}

// Exempi is initialised once and stays so for the life of the process.
// Called under exempiLock.
bool exempiReady() {
  static const bool ready = xmp_init();
  return ready;
}

struct FreeString {
  void operator()(XmpStringPtr text) const { xmp_string_free(text); }
};
using XmpString = std::unique_ptr<_XmpString, FreeString>;

struct FreeIterator {
  void operator()(XmpIteratorPtr iterator) const { xmp_iterator_free(iterator); }
};
using XmpIterator = std::unique_ptr<_XmpIterator, FreeIterator>;

// Exempi reports a parse failure on std::cerr. While one of these lives,
// std::cerr writes nowhere; it holds the console lock, so no other
// thread's message is lost meanwhile.
class SilentCerr {
 public:
  SilentCerr() : lock_(consoleLock()), saved_(std::cerr.rdbuf(nullptr)) {}
  ~SilentCerr() {
    std::cerr.rdbuf(saved_);
    std::cerr.clear();
  }
  SilentCerr(const SilentCerr&) = delete;
  SilentCerr& operator=(const SilentCerr&) = delete;

 private:
  std::scoped_lock<std::mutex> lock_;
  std::streambuf* saved_;
};

// Whether the packet has a property of any schema. Called under exempiLock.
bool hasAnyProperty(XmpPtr xmp) {
  const XmpIterator iterator(xmp_iterator_new(xmp, nullptr, nullptr, XMP_ITER_JUSTLEAFNODES));
  return iterator != nullptr &&
         xmp_iterator_next(iterator.get(), nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

void XmpPacket::Free::operator()(XmpPtr xmp) const {
  const std::scoped_lock lock(exempiLock());
  xmp_free(xmp);
}

std::optional<XmpPacket> XmpPacket::parse(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::unique_lock lock(exempiLock());
  if (!exempiReady()) return std::nullopt;
  XmpPtr xmp = xmp_new_empty();
  if (xmp == nullptr) return std::nullopt;
  bool parsed = false;
  {
    const SilentCerr silent;
    parsed = xmp_parse(xmp, text.data(), text.size());
  }
  const bool usable = parsed && hasAnyProperty(xmp);
  lock.unlock();
  XmpPacket packet(xmp);
  if (!usable) return std::nullopt;
  return packet;
}

bool XmpPacket::has(const char* schema, const char* name) const {
  const std::scoped_lock lock(exempiLock());
  return xmp_has_property(xmp_.get(), schema, name);
}

std::optional<std::string> XmpPacket::value(const char* schema, const char* name) const {
  const std::scoped_lock lock(exempiLock());
  const XmpString text(xmp_string_new());
  std::uint32_t options = 0;
  if (!xmp_get_property(xmp_.get(), schema, name, text.get(), &options) ||
      !XMP_IS_PROP_SIMPLE(options)) {
    return std::nullopt;
  }
  return std::string(xmp_string_cstr(text.get()), xmp_string_len(text.get()));
}

void XmpPacket::set(const char* schema, const char* name, const std::string& value) {
  const std::scoped_lock lock(exempiLock());
  // A property of the wrong form (an array where a value belongs) would
  // refuse the new value; it goes first.
  xmp_delete_property(xmp_.get(), schema, name);
  xmp_set_property(xmp_.get(), schema, name, value.c_str(), 0);
}

void XmpPacket::remove(const char* schema, const char* name) {
  const std::scoped_lock lock(exempiLock());
  xmp_delete_property(xmp_.get(), schema, name);
}

std::vector<std::string> XmpPacket::propertiesOf(const char* schema) const {
  const std::scoped_lock lock(exempiLock());
  std::vector<std::string> names;
  const XmpIterator iterator(xmp_iterator_new(xmp_.get(), schema, nullptr, XMP_ITER_JUSTCHILDREN));
  if (iterator == nullptr) return names;
  const XmpString name(xmp_string_new());
  while (xmp_iterator_next(iterator.get(), nullptr, name.get(), nullptr, nullptr)) {
    names.emplace_back(xmp_string_cstr(name.get()));
  }
  return names;
}

bool XmpPacket::empty() const {
  const std::scoped_lock lock(exempiLock());
  return !hasAnyProperty(xmp_.get());
}

std::string XmpPacket::serialize() const {
  const std::scoped_lock lock(exempiLock());
  const XmpString text(xmp_string_new());
  // Padding 0: Exempi's usual room for editing the packet in place.
  if (!xmp_serialize(xmp_.get(), text.get(), 0, 0)) return {};
  return {xmp_string_cstr(text.get()), xmp_string_len(text.get())};
}

}  // namespace pixmend
