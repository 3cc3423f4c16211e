#pragma once

#include <exempi/xmp.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixmend {

// An XMP packet parsed through Exempi, for reading and editing. Exempi is
// set up once for the process, and every call into it is made under one
// process-wide lock, as its thread safety is not documented.
class XmpPacket {
 public:
  // The packet, or nullopt when the text is no XMP (damaged, not XML) or
  // holds no property. Exempi's complaint about damaged text is not printed.
  static std::optional<XmpPacket> parse(std::string_view text);

  bool has(const char* schema, const char* name) const;
  // A simple property's value; nullopt when it is not given, and for an
  // array or a structure.
  std::optional<std::string> value(const char* schema, const char* name) const;
  // Sets a simple property, replacing whatever the property was.
  void set(const char* schema, const char* name, const std::string& value);
  void remove(const char* schema, const char* name);
  // The names of schema's top-level properties, with their prefixes
  // ("exif:GPSLatitude").
  std::vector<std::string> propertiesOf(const char* schema) const;
  // Whether no property is left.
  bool empty() const;
  // The packet as text, in its packet wrapper; empty when Exempi fails.
  std::string serialize() const;

 private:
  struct Free {
    void operator()(XmpPtr xmp) const;
  };
  explicit XmpPacket(XmpPtr xmp) : xmp_(xmp) {}
  std::unique_ptr<_Xmp, Free> xmp_;
};

}  // namespace pixmend
