#include "ui/licence_notices.h"

#include <link.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace pixmend {
namespace {

// The licences name their copyright holders in the disclaimer, so each BSD
// notice carries its own full text rather than a shared one.
constexpr LicenceNotice kNotices[] = {
    {"Qt 6", "libQt6Core.so",
     "Copyright (C) The Qt Company Ltd. and other contributors.\n"
     "Qt is used under the GNU Lesser General Public License version 3 (LGPLv3).\n"
     "Pixmend links Qt's shared libraries unchanged; you may replace them with\n"
     "another build of the same version. The licence text is at\n"
     "https://www.gnu.org/licenses/lgpl-3.0.html, Qt's source at\n"
     "https://download.qt.io/ (on Debian also /usr/share/doc/libqt6core6/copyright).\n"},
    {"libxcb", "libxcb.so",
     "Copyright (C) 2001-2006 Bart Massey, Jamey Sharp, and Josh Triplett.\n"
     "All Rights Reserved.\n\n"
     "Permission is hereby granted, free of charge, to any person obtaining a copy\n"
     "of this software and associated documentation files (the \"Software\"), to\n"
     "deal in the Software without restriction, including without limitation the\n"
     "rights to use, copy, modify, merge, publish, distribute, sublicense, and/or\n"
     "sell copies of the Software, and to permit persons to whom the Software is\n"
     "furnished to do so, subject to the following conditions:\n\n"
     "The above copyright notice and this permission notice shall be included in\n"
     "all copies or substantial portions of the Software.\n\n"
     "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
     "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
     "FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE\n"
     "AUTHORS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN\n"
     "ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION\n"
     "WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.\n\n"
     "Except as contained in this notice, the names of the authors or their\n"
     "institutions shall not be used in advertising or otherwise to promote the\n"
     "sale, use or other dealings in this Software without prior written\n"
     "authorization from the authors.\n"},
    {"zlib", "libz.so",
     "Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler\n\n"
     "This software is provided 'as-is', without any express or implied\n"
     "warranty.  In no event will the authors be held liable for any damages\n"
     "arising from the use of this software.\n\n"
     "Permission is granted to anyone to use this software for any purpose,\n"
     "including commercial applications, and to alter it and redistribute it\n"
     "freely, subject to the following restrictions:\n\n"
     "1. The origin of this software must not be misrepresented; you must not\n"
     "   claim that you wrote the original software. If you use this software\n"
     "   in a product, an acknowledgment in the product documentation would be\n"
     "   appreciated but is not required.\n"
     "2. Altered source versions must be plainly marked as such, and must not be\n"
     "   misrepresented as being the original software.\n"
     "3. This notice may not be removed or altered from any source distribution.\n"},
    {"libjpeg-turbo", "libjpeg.so",
     "This software is based in part on the work of the Independent JPEG Group.\n\n"
     "libjpeg-turbo is covered by the IJG License and the Modified (3-clause)\n"
     "BSD License:\n\n"
     "Copyright (C)2009-2022 D. R. Commander. All Rights Reserved.\n"
     "Copyright (C)2015 Viktor Szathmáry. All Rights Reserved.\n\n"
     "Redistribution and use in source and binary forms, with or without\n"
     "modification, are permitted provided that the following conditions are met:\n\n"
     "- Redistributions of source code must retain the above copyright notice,\n"
     "  this list of conditions and the following disclaimer.\n"
     "- Redistributions in binary form must reproduce the above copyright notice,\n"
     "  this list of conditions and the following disclaimer in the documentation\n"
     "  and/or other materials provided with the distribution.\n"
     "- Neither the name of the libjpeg-turbo Project nor the names of its\n"
     "  contributors may be used to endorse or promote products derived from this\n"
     "  software without specific prior written permission.\n\n"
     "THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS IS\",\n"
     "AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE\n"
     "IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE\n"
     "ARE DISCLAIMED.  IN NO EVENT SHALL THE COPYRIGHT HOLDERS OR CONTRIBUTORS BE\n"
     "LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR\n"
     "CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF\n"
     "SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS\n"
     "INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN\n"
     "CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE)\n"
     "ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE\n"
     "POSSIBILITY OF SUCH DAMAGE.\n"},
    {"Highway", "libhwy.so",
     "Copyright 2019 Google LLC\n"
     "Licensed under the Apache License, Version 2.0; a copy of the licence is at\n"
     "https://www.apache.org/licenses/LICENSE-2.0 (on Debian also\n"
     "/usr/share/doc/libhwy1/copyright). Distributed on an \"AS IS\" BASIS, WITHOUT\n"
     "WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied.\n"},
    {"libexif", "libexif.so",
     "Copyright (C) 2001-2022 Lutz Müller and the libexif contributors.\n"
     "libexif is used under the GNU Lesser General Public License version 2.1 or\n"
     "later; Pixmend links its shared library unchanged. The licence text is at\n"
     "https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html, the source at\n"
     "https://libexif.github.io/.\n"},
    {"Little CMS", "liblcms2.so",
     "Copyright (c) 1998-2022 Marti Maria Saguer\n\n"
     "Permission is hereby granted, free of charge, to any person obtaining a copy\n"
     "of this software and associated documentation files (the \"Software\"), to\n"
     "deal in the Software without restriction, including without limitation the\n"
     "rights to use, copy, modify, merge, publish, distribute, sublicense, and/or\n"
     "sell copies of the Software, and to permit persons to whom the Software is\n"
     "furnished to do so, subject to the following conditions:\n\n"
     "The above copyright notice and this permission notice shall be included in\n"
     "all copies or substantial portions of the Software.\n\n"
     "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
     "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
     "FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE\n"
     "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\n"
     "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,\n"
     "OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE\n"
     "SOFTWARE.\n"},
    {"Exempi", "libexempi.so",
     "Copyright (c) 2007 Hubert Figuiere\n"
     "Copyright (c) 1999 - 2007, Adobe Systems Incorporated\n"
     "All rights reserved.\n\n"
     "Redistribution and use in source and binary forms, with or without\n"
     "modification, are permitted provided that the following conditions are met:\n\n"
     "* Redistributions of source code must retain the above copyright notice,\n"
     "  this list of conditions and the following disclaimer.\n"
     "* Redistributions in binary form must reproduce the above copyright notice,\n"
     "  this list of conditions and the following disclaimer in the documentation\n"
     "  and/or other materials provided with the distribution.\n"
     "* Neither the name of Adobe Systems Incorporated, nor the names of its\n"
     "  contributors may be used to endorse or promote products derived from this\n"
     "  software without specific prior written permission.\n\n"
     "THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS IS\"\n"
     "AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE\n"
     "IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE\n"
     "ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT OWNER OR CONTRIBUTORS BE\n"
     "LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR\n"
     "CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF\n"
     "SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS\n"
     "INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN\n"
     "CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE)\n"
     "ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE\n"
     "POSSIBILITY OF SUCH DAMAGE.\n\n"
     "Exempi contains the RSA Data Security, Inc. MD5 Message-Digest Algorithm\n"
     "(Copyright (C) 1991-2, RSA Data Security, Inc. Created 1991. All rights\n"
     "reserved).\n"},
    {"libwebp", "libwebp.so",
     "Copyright (c) 2010, Google Inc. All rights reserved.\n\n"
     "Redistribution and use in source and binary forms, with or without\n"
     "modification, are permitted provided that the following conditions are met:\n\n"
     "- Redistributions of source code must retain the above copyright notice,\n"
     "  this list of conditions and the following disclaimer.\n"
     "- Redistributions in binary form must reproduce the above copyright notice,\n"
     "  this list of conditions and the following disclaimer in the documentation\n"
     "  and/or other materials provided with the distribution.\n"
     "- Neither the name of Google nor the names of its contributors may be used\n"
     "  to endorse or promote products derived from this software without specific\n"
     "  prior written permission.\n\n"
     "THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS IS\"\n"
     "AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE\n"
     "IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE\n"
     "ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDER OR CONTRIBUTORS BE\n"
     "LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR\n"
     "CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF\n"
     "SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS\n"
     "INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN\n"
     "CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE)\n"
     "ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE\n"
     "POSSIBILITY OF SUCH DAMAGE.\n"},
    {"libtiff", "libtiff.so",
     "Copyright (c) 1988-1997 Sam Leffler\n"
     "Copyright (c) 1991-1997 Silicon Graphics, Inc.\n\n"
     "Permission to use, copy, modify, distribute, and sell this software and\n"
     "its documentation for any purpose is hereby granted without fee, provided\n"
     "that (i) the above copyright notices and this permission notice appear in\n"
     "all copies of the software and related documentation, and (ii) the names of\n"
     "Sam Leffler and Silicon Graphics may not be used in any advertising or\n"
     "publicity relating to the software without the specific, prior written\n"
     "permission of Sam Leffler and Silicon Graphics.\n\n"
     "THE SOFTWARE IS PROVIDED \"AS-IS\" AND WITHOUT WARRANTY OF ANY KIND,\n"
     "EXPRESS, IMPLIED OR OTHERWISE, INCLUDING WITHOUT LIMITATION, ANY\n"
     "WARRANTY OF MERCHANTABILITY OR FITNESS FOR A PARTICULAR PURPOSE.\n\n"
     "IN NO EVENT SHALL SAM LEFFLER OR SILICON GRAPHICS BE LIABLE FOR\n"
     "ANY SPECIAL, INCIDENTAL, INDIRECT OR CONSEQUENTIAL DAMAGES OF ANY KIND,\n"
     "OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS,\n"
     "WHETHER OR NOT ADVISED OF THE POSSIBILITY OF DAMAGE, AND ON ANY THEORY OF\n"
     "LIABILITY, ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE\n"
     "OF THIS SOFTWARE.\n"},
    {"libheif", "libheif.so",
     "Copyright (c) 2017-2023 Dirk Farin and the libheif contributors.\n"
     "libheif is used under the GNU Lesser General Public License version 3 or\n"
     "later; Pixmend links its shared library unchanged. The licence text is at\n"
     "https://www.gnu.org/licenses/lgpl-3.0.html, the source at\n"
     "https://github.com/strukturag/libheif.\n"},
};

int collectNeeded(dl_phdr_info* info, std::size_t, void* data) {
  auto& names = *static_cast<std::vector<std::string>*>(data);
  // The first object is the program itself; its needs are what it links.
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
    const auto* dynamic =
        reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    std::uintptr_t strings = 0;
    for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
      if (entry->d_tag == DT_STRTAB) strings = entry->d_un.d_ptr;
    }
    if (strings == 0) break;
    // glibc relocates the table's address in place on most targets, not all.
    if (strings < info->dlpi_addr) strings += info->dlpi_addr;
    for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
      if (entry->d_tag == DT_NEEDED)
        names.emplace_back(reinterpret_cast<const char*>(strings + entry->d_un.d_val));
    }
    break;
  }
  return 1;  // only the first object
}

}  // namespace

std::span<const LicenceNotice> licenceNotices() { return kNotices; }

std::vector<std::string> linkedSharedObjects() {
  std::vector<std::string> names;
  dl_iterate_phdr(collectNeeded, &names);
  return names;
}

std::string licenceNoticeText(const std::vector<std::string>& linked) {
  std::string text;
  for (const LicenceNotice& row : kNotices) {
    const std::string_view prefix = row.sharedObject;
    const bool links = std::ranges::any_of(
        linked, [&](const std::string& name) { return name.starts_with(prefix); });
    if (!links) continue;
    if (!text.empty()) text += '\n';
    text += "■ ";
    text += row.library;
    text += "\n";
    text += row.notice;
  }
  return text;
}

}  // namespace pixmend
