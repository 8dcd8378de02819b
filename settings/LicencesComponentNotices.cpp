// The Debian copyright files of the libraries the program is built from and linked with,
// unchanged. Regenerate from /usr/share/doc/<package>/copyright when a package changes; the
// tests compare these texts with the installed files and the libraries with the link.

#include "settings/LicencesComponent.h"

// Hands out one shared table, built on the first call, from which the notices text and the list of
// short names are both made. The order of the entries is therefore the order in both places.
// Nothing can be changed through the reference, so several threads may read the table at once. To
// add a component, add an entry here; the footnote of the About page and the notices view then
// pick it up without further changes.
const std::vector<LicencesComponent::Notice>& LicencesComponent::getNotices()
{
    // A local static is initialised once, even if several threads make the first call together.
    // The fields of each entry are matched by position: heading, short name, package, licence
    // text. All are plain char pointers, so the compiler would not notice two swapped ones. Only
    // pointers are copied into the vector; the texts stay in the string literals. The raw literals
    // keep quotes, backslashes, tabs and line breaks as they stand and end only at a closing
    // bracket followed by notice and a quote. Do not reindent or rewrap them: each character is
    // part of the text.
    static const std::vector<Notice> notices {
        { "JUCE 7.0.5 modules juce_core, juce_events, juce_data_structures, juce_graphics, juce_gui_basics, juce_gui_extra, juce_opengl, juce_audio_basics, juce_audio_devices, juce_audio_formats", "JUCE", "juce-modules-source",
          R"notice(Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: JUCE
Upstream-Contact: <umlaeute@debian.org>
Source: https://github.com/juce-framework/JUCE
Files-Excluded:
 modules/juce_audio_formats/codecs/flac/*
 modules/juce_audio_formats/codecs/oggvorbis/*
 modules/juce_audio_plugin_client/AU/*
 modules/juce_graphics/image_formats/jpglib/*
 modules/juce_graphics/image_formats/pnglib/*
 modules/juce_core/zip/zlib/*
 .git*

Files: *
Copyright: 2015-2022, Raw Material Software Ltd
License: GPL-3

Files:
 modules/juce_core/*
 modules/juce_audio_devices/*
 modules/juce_audio_basics/*
 modules/juce_events/*
Copyright: 2015-2023, Raw Material Software Ltd
License: ISC

Files: modules/juce_box2d/box2d/*
 examples/Assets/Box2DTests/*
 examples/DemoRunner/Builds/Android/app/src/main/assets/Box2DTests/*
Copyright: 2006-2011, Erin Catto http://www.box2d.org
License: Zlib/libpng

Files: modules/juce_audio_devices/native/oboe/*
Copyright: 2015-2019, The Android Open Source Project
License: Apache-2.0

Files: modules/juce_audio_processors/format_types/VST3_SDK/*
Copyright: 2018-2021, Steinberg Media Technologies GmbH
License: GPL-3

Files: modules/juce_audio_processors/format_types/VST3_SDK/base/*
Copyright: 2018-2021, Steinberg Media Technologies GmbH
License: BSD-3-clause

Files: modules/juce_audio_processors/format_types/LV2_SDK/*/*
Copyright: 2007-2021, David Robillard <d@drobilla.net>
License: ISC

Files: modules/juce_audio_processors/format_types/LV2_SDK/lv2/*
Copyright: 2006-2022, Steve Harris, David Robillard
License: ISC

Files: modules/juce_audio_processors/format_types/pslextensions/*
Copyright: n/a
License: public-domain
 Written and placed in the PUBLIC DOMAIN by PreSonus Software Ltd.

Files:
 ex*/*/Builds/Android/gradle/wrapper/*
 extras/Projucer/Source/BinaryData/gradle/*
Copyright: 2015 Gradle Inc.
License: Apache-2.0

Files: modules/juce_opengl/opengl/juce_khrplatform.h
Copyright: 2008-2018, The Khronos Group Inc.
License: Khronos

Files: examples/Plugins/extern/*
Copyright: 2006-2008, Cockos Incorporated
License: Zlib/libpng

Files: debian/*
Copyright:
 2015-2023, IOhannes m zmölnig <umlaeute@debian.org>
 2019, Olivier Humbert <trebmuh@tuxfamily.org>
License: GPL-2+ or GPL-3


License: GPL-3
 This program is free software: you can redistribute it and/or modify
 it under the terms of the GNU General Public License version 3, as
 published by the Free Software Foundation.
 .
 This program is distributed in the hope that it will be useful,
 but WITHOUT ANY WARRANTY; without even the implied warranty of
 MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the
 GNU General Public License for more details.
Comment:
 On Debian systems, the complete text of the GNU General Public License
 (GPL) version 3 can be found in "/usr/share/common-licenses/GPL-3".
 .
 You should have received a copy of the GNU General Public License
 along with this program.  If not, see <https://www.gnu.org/licenses/>.

License: GPL-2+
 This program is free software; you can redistribute it and/or modify it
 under the terms of the GNU General Public License as published by the
 Free Software Foundation; either version 2, or (at your option) any
 later version.
 .
 This program is distributed in the hope that it will be useful, but
 WITHOUT ANY WARRANTY; without even the implied warranty of
 MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the GNU
 General Public License for more details.
 .
 Some files differ from above by replacing "this program" with "this
 file".
 .
 On Debian GNU systems, the complete text of the GNU General Public
 License (GPL) version 2 or later can be found in
 '/usr/share/common-licenses/GPL-2'.
 .
 You should have received a copy of the GNU General Public License
 along with this program.  If not, see <https://www.gnu.org/licenses/>.

License: Zlib/libpng
 This software is provided 'as-is', without any express or implied
 warranty.  In no event will the authors be held liable for any damages
 arising from the use of this software.
 .
 Permission is granted to anyone to use this software for any purpose,
 including commercial applications, and to alter it and redistribute it
 freely, subject to the following restrictions:
 .
 1. The origin of this software must not be misrepresented; you must not
    claim that you wrote the original software. If you use this software
    in a product, an acknowledgment in the product documentation would be
    appreciated but is not required.
 2. Altered source versions must be plainly marked as such, and must not be
    misrepresented as being the original software.
 3. This notice may not be removed or altered from any source distribution.

License: ISC
 Permission to use, copy, modify, and distribute this software for any
 purpose with or without fee is hereby granted, provided that the above
 copyright notice and this permission notice appear in all copies.
 .
 THE SOFTWARE IS PROVIDED "AS IS" AND INTERNET SOFTWARE CONSORTIUM DISCLAIMS
 ALL WARRANTIES WITH REGARD TO THIS SOFTWARE INCLUDING ALL IMPLIED WARRANTIES
 OF MERCHANTABILITY AND FITNESS. IN NO EVENT SHALL INTERNET SOFTWARE
 CONSORTIUM BE LIABLE FOR ANY SPECIAL, DIRECT, INDIRECT, OR CONSEQUENTIAL
 DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR
 PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS
 ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS
 SOFTWARE.

License: Apache-2.0
 Licensed under the Apache License, Version 2.0 (the "License");
 you may not use this file except in compliance with the License.
 You may obtain a copy of the License at
 .
    https://www.apache.org/licenses/LICENSE-2.0
 .
 Unless required by applicable law or agreed to in writing, software
 distributed under the License is distributed on an "AS IS" BASIS,
 WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied.
 See the License for the specific language governing permissions and
 limitations under the License.
Comment:
 On Debian systems, the complete text of the Apache License version 2.0 can
 be found in "/usr/share/common-licenses/Apache-2.0".

License: BSD-3-clause
 Redistribution and use in source and binary forms, with or without modification,
 are permitted provided that the following conditions are met:
   * Redistributions of source code must retain the above copyright notice,
     this list of conditions and the following disclaimer.
   * Redistributions in binary form must reproduce the above copyright notice,
     this list of conditions and the following disclaimer in the documentation
     and/or other materials provided with the distribution.
   * Neither the name of the Steinberg Media Technologies nor the names of its
     contributors may be used to endorse or promote products derived from this
     software without specific prior written permission.
 THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS" AND
 ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED
 WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED.
 IN NO EVENT SHALL THE COPYRIGHT OWNER OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT,
 INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING,
 BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE,
 DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF
 LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE
 OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE  OF THIS SOFTWARE, EVEN IF ADVISED
 OF THE POSSIBILITY OF SUCH DAMAGE.

License: Khronos
 Permission is hereby granted, free of charge, to any person obtaining a
 copy of this software and/or associated documentation files (the
 "Materials"), to deal in the Materials without restriction, including
 without limitation the rights to use, copy, modify, merge, publish,
 distribute, sublicense, and/or sell copies of the Materials, and to
 permit persons to whom the Materials are furnished to do so, subject to
 the following conditions:
 .
 The above copyright notice and this permission notice shall be included
 in all copies or substantial portions of the Materials.
 .
 THE MATERIALS ARE PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
 EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
 MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
 IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY
 CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,
 TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
 MATERIALS OR THE USE OR OTHER DEALINGS IN THE MATERIALS.

License: public-domain
 This work is in public domain.
)notice" },
        { "FLAC", "FLAC", "libflac12",
          R"notice(Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: FLAC
Upstream-Contact: https://www.xiph.org/flac/
Source: https://git.xiph.org/?p=flac.git
Files-Excluded:
 doc/api/*
 doc/FLAC.tag
 man/*.1

Files: *
Copyright: 2011-2022, Xiph.Org Foundation
License: GPL-2+ or LGPL-2.1+

Files: doc/*
Copyright: 2000-2009, Josh Coalson
  2011-2022, Xiph.Org Foundation
License: GFDL-1.1+
 <!-- Permission is granted to copy, distribute and/or modify this document -->
 <!-- under the terms of the GNU Free Documentation License, Version 1.1 -->
 <!-- or any later version published by the Free Software Foundation; -->
 <!-- with no invariant sections. -->
 .
 On Debian systems, the complete text of the GNU Free Documentation
 License version 1.2 can be found in "/usr/share/common-licenses/GFDL-1.2".

Files: examples/*
 include/share/grabbag/picture.h
 include/test_libs_common/*
 src/flac/*
 src/metaflac/*
 src/share/grabbag/picture.c
 src/share/utf8/*
 src/test_grabbag/*
 src/test_libFLAC++/*
 src/test_libFLAC/*
 src/test_libs_common/*
 src/test_seeking/*
 src/test_streams/*
 src/utils/flacdiff/*
 src/utils/flactimer/*
Copyright: 1994-2013, Free Software Foundation, Inc
  1998-2000, Peter Alm, Mikael Alm, Olle Hallnas, Thomas Nilsson and 4Front Technologies
  1999-2001, Håvard Kvålen <havardk@xmms.org>
  2000-2001, Robert Leslie
  2000-2002, Jerome Couderc <j.couderc@ifrance.com>
  2000-2009, Josh Coalson
  2001, Edmund Grimley Evans <edmundo@rano.org>
  2001, Peter Harris <peter.harris@hummingbird.com>
  2002-2009, Daisuke Shimamura
  2003, Philip Jägenstedt
  2011-2022, Xiph.Org Foundation
License: GPL-2+

Files: include/FLAC++/*
 include/FLAC/*
 include/share/alloc.h
 include/share/compat.h
 include/share/endswap.h
 include/share/macros.h
 include/share/private.h
 include/share/safe_str.h
 include/share/win_utf8_io.h
 src/libFLAC++/*
 src/libFLAC/*
 src/share/grabbag/alloc.c
 src/share/grabbag/snprintf.c
 src/share/win_utf8_io/*
Copyright: 1994-2013, Free Software Foundation, Inc
  2000-2009, Josh Coalson
  2011-2022, Xiph.Org Foundation
License: BSD-3-clause
 * Redistribution and use in source and binary forms, with or without
 * modification, are permitted provided that the following conditions
 * are met:
 *
 * - Redistributions of source code must retain the above copyright
 * notice, this list of conditions and the following disclaimer.
 *
 * - Redistributions in binary form must reproduce the above copyright
 * notice, this list of conditions and the following disclaimer in the
 * documentation and/or other materials provided with the distribution.
 *
 * - Neither the name of the Xiph.org Foundation nor the names of its
 * contributors may be used to endorse or promote products derived from
 * this software without specific prior written permission.
 *
 * THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS
 * ``AS IS'' AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT
 * LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR
 * A PARTICULAR PURPOSE ARE DISCLAIMED.  IN NO EVENT SHALL THE FOUNDATION OR
 * CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL,
 * EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO,
 * PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR
 * PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF
 * LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING
 * NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE OF THIS
 * SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.

Files: include/share/grabbag.h
 include/share/grabbag/cuesheet.h
 include/share/grabbag/file.h
 include/share/grabbag/replaygain.h
 include/share/grabbag/seektable.h
 include/share/replaygain_analysis.h
 include/share/replaygain_synthesis.h
 src/share/grabbag/cuesheet.c
 src/share/grabbag/file.c
 src/share/grabbag/replaygain.c
 src/share/grabbag/seektable.c
 src/share/replaygain_analysis/*
 src/share/replaygain_synthesis/*
Copyright: 1994-2013, Free Software Foundation, Inc
  2001, David Robinson and Glen Sawyer
  2002, John Edwards
  2002-2009, Josh Coalson
  2011-2022, Xiph.Org Foundation
License: LGPL-2.1+

Files: include/share/getopt.h
 src/share/getopt/getopt.c
 src/share/getopt/getopt1.c
Copyright: 1987-1998 Free Software Foundation, Inc
License: LGPL-2+
   The GNU C Library is free software; you can redistribute it and/or
   modify it under the terms of the GNU Library General Public License as
   published by the Free Software Foundation; either version 2 of the
   License, or (at your option) any later version.
 .
   The GNU C Library is distributed in the hope that it will be useful,
   but WITHOUT ANY WARRANTY; without even the implied warranty of
   MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the GNU
   Library General Public License for more details.
 .
 On Debian systems, the complete text of the GNU Lesser General
 Public License can be found in "/usr/share/common-licenses/LGPL-2".

Files: src/libFLAC/include/private/md5.h
 src/libFLAC/md5.c
Copyright: *No copyright*
License: Public-domain
 * This is the header file for the MD5 message-digest algorithm.
 * The algorithm is due to Ron Rivest.  This code was
 * written by Colin Plumb in 1993, no copyright is claimed.
 * This code is in the public domain; do with it what you wish.
 *
 * Equivalent code is available from RSA Data Security, Inc.
 * This code has been tested against that, and is equivalent,
 * except that you don't need to include two pages of legalese
 * with every copy.
 *
 * To compute the message digest of a chunk of bytes, declare an
 * MD5Context structure, pass it to MD5Init, call MD5Update as
 * needed on buffers full of bytes, and then call MD5Final, which
 * will fill a supplied 16-byte array with the digest.
 *
 * Changed so as no longer to depend on Colin Plumb's `usual.h'
 * header definitions; now uses stuff from dpkg's config.h
 *  - Ian Jackson <ijackson@nyx.cs.du.edu>.
 * Still in the public domain.
 *
 * Josh Coalson: made some changes to integrate with libFLAC.
 * Still in the public domain, with no warranty.

Files: src/flac/local_string_utils.c
Copyright: 1998, Todd C. Miller <Todd.Miller@courtesan.com>
License: ISC
 * Permission to use, copy, modify, and distribute this software for any
 * purpose with or without fee is hereby granted, provided that the above
 * copyright notice and this permission notice appear in all copies.
 *
 * THE SOFTWARE IS PROVIDED "AS IS" AND THE AUTHOR DISCLAIMS ALL WARRANTIES
 * WITH REGARD TO THIS SOFTWARE INCLUDING ALL IMPLIED WARRANTIES OF
 * MERCHANTABILITY AND FITNESS. IN NO EVENT SHALL THE AUTHOR BE LIABLE FOR
 * ANY SPECIAL, DIRECT, INDIRECT, OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES
 * WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN
 * ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF
 * OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.

Files: debian/*
Copyright: 2001-2005, Matt Zimmerman <mdz@debian.org>
  2005-2007, Joshua Kwan <joshk@triplehelix.org>
  2009-2018, Fabian Greffrath <fabian@debian.org>
License: GPL-2+

License: GPL-2+
 This package is free software; you can redistribute it and/or modify
 it under the terms of the GNU General Public License as published by
 the Free Software Foundation; either version 2 of the License, or
 (at your option) any later version.
 .
 This package is distributed in the hope that it will be useful,
 but WITHOUT ANY WARRANTY; without even the implied warranty of
 MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the
 GNU General Public License for more details.
 .
 You should have received a copy of the GNU General Public License
 along with this program. If not, see <http://www.gnu.org/licenses/>
 .
 The complete text of the GNU General Public License version 2
 can be found in "/usr/share/common-licenses/GPL-2".

License: LGPL-2.1+
 This library is free software; you can redistribute it and/or
 modify it under the terms of the GNU Lesser General Public
 License as published by the Free Software Foundation; either
 version 2.1 of the License, or (at your option) any later version.
 .
 This library is distributed in the hope that it will be useful,
 but WITHOUT ANY WARRANTY; without even the implied warranty of
 MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the GNU
 Lesser General Public License for more details.
 .
 The complete text of the GNU Lesser General Public License
 can be found in "/usr/share/common-licenses/LGPL-2.1".
)notice" },
        { "libvorbis", "libvorbis", "libvorbis0a",
          R"notice(Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Vorbis audio compression
Upstream-Contact: Monty <monty@xiph.org>
Source: https://www.xiph.org/downloads/

Files: *
Copyright: 2002-2020, Xiph.org Foundation
License: BSD-3-Clause

Files: doc/rfc5215.*
Copyright: 2008, The IETF Trust
License: RFC-special
 The authors agree to grant third parties the irrevocable right to
 copy, use, and distribute the work, with or without modification, in
 any medium, without royalty, provided that, unless separate
 permission is granted, redistributed modified works do not contain
 misleading author, version, name of work, or endorsement information.

Files: debian/*
Copyright: 2000, Christopher L Cheney <ccheney@debian.org>
License: BSD-3-Clause

License: BSD-3-Clause
 Copyright (c) 2002-2020, Xiph.org Foundation
 .
 Redistribution and use in source and binary forms, with or without
 modification, are permitted provided that the following conditions
 are met:
 .
 - Redistributions of source code must retain the above copyright
 notice, this list of conditions and the following disclaimer.
 .
 - Redistributions in binary form must reproduce the above copyright
 notice, this list of conditions and the following disclaimer in the
 documentation and/or other materials provided with the distribution.
 .
 - Neither the name of the Xiph.org Foundation nor the names of its
 contributors may be used to endorse or promote products derived from
 this software without specific prior written permission.
 .
 THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS
 ``AS IS'' AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT
 LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR
 A PARTICULAR PURPOSE ARE DISCLAIMED.  IN NO EVENT SHALL THE FOUNDATION
 OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL,
 SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT
 LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE,
 DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY
 THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT
 (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE
 OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.
)notice" },
        { "libogg", "libogg", "libogg0",
          R"notice(Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: libogg
Upstream-Contact: ogg-dev@xiph.org
Source: https://xiph.org/downloads/
License: BSD-3-clause

Files: *
Copyright: 1994-2020, the Xiph.Org Foundation http://www.xiph.org/
License: BSD-3-clause

Files: doc/rfc3533.txt
Copyright: 2003, Silvia Pfeiffer <silviapfeiffer1@gmail.com>
 2003, The Internet Society
License: rfc3533-license
 Received: from mail-vw0-f52.google.com ([209.85.212.52])
         by master.debian.org with esmtps (TLS1.0:RSA_ARCFOUR_SHA1:16)
         (Exim 4.72)
         (envelope-from <silviapfeiffer1@gmail.com>)
         id 1QsTXr-0004MO-Ek
         for ron@debian.org; Sun, 14 Aug 2011 05:47:35 +0000
 In-Reply-To: <20110813065417.GV2324@audi.shelbyville.oz>
 References: <20110813065417.GV2324@audi.shelbyville.oz>
 From: Silvia Pfeiffer <silviapfeiffer1@gmail.com>
 Date: Sun, 14 Aug 2011 15:47:09 +1000
 Message-ID: <CAHp8n2nmGN+G09aA118KN86NeX9yw_VJAQNFZebm74k195zz+Q@mail.gmail.com>
 Subject: Re: Distributing the libogg RFCs in the Debian package
 To: Ron <ron@debian.org>
 Cc: Christopher Montgomery <monty@xiph.org>,
         Ivo Emanuel Goncalves <justivo@gmail.com>
 .
 Hi Ron,
 .
 I am happy to have the RFCs that I authored or co-authored to be
 published with the additional license as stated below and permit those
 RFCs to be distributed under the same terms as libogg itself.
 .
 Cheers,
 Silvia.
 .
 > The author(s) agree to grant third parties the irrevocable
 > right to copy, use and distribute the work, with or without
 > modification, in any medium, without royalty, provided that,
 > unless separate permission is granted, redistributed modified
 > works do not contain misleading author, version, name of work,
 > or endorsement information.


Files: doc/rfc5334.txt
Copyright: 2008, Ivo Emanuel Goncalves
  2008, Silvia Pfeiffer <silviapfeiffer1@gmail.com>
  2008, Christopher Montgomery <monty@xiph.org>,
License: rfc5334-license

Files: debian/*
Copyright: 2012-2016, Ron Lee <ron@debian.org>
 2022, IOhannes m zmölnig <umlaeute@debian.org>
License: BSD-3-clause

Files: debian/tests/readogg.c
Copyright: 2012, Nathan Rajlich <nathan@tootallnate.net>
License: BSD-3-clause
Comment:
 File obtained from
 https://github.com/gypified/libogg/blob/e4f952549fdcdf79c65beea93b3a9f8a2028cf4d/test.c


License: BSD-3-clause
 Redistribution and use in source and binary forms, with or without
 modification, are permitted provided that the following conditions
 are met:
 .
 - Redistributions of source code must retain the above copyright
 notice, this list of conditions and the following disclaimer.
 .
 - Redistributions in binary form must reproduce the above copyright
 notice, this list of conditions and the following disclaimer in the
 documentation and/or other materials provided with the distribution.
 .
 - Neither the name of the Xiph.Org Foundation nor the names of its
 contributors may be used to endorse or promote products derived from
 this software without specific prior written permission.
 .
 THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS
 ``AS IS'' AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT
 LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR
 A PARTICULAR PURPOSE ARE DISCLAIMED.  IN NO EVENT SHALL THE FOUNDATION
 OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL,
 SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT
 LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE,
 DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY
 THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT
 (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE
 OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.

License: rfc5334-license
 12.  Copying Conditions
 .
  The authors agree to grant third parties the irrevocable right to
  copy, use and distribute the work, with or without modification, in
  any medium, without royalty, provided that, unless separate
  permission is granted, redistributed modified works do not contain
  misleading author, version, name of work, or endorsement information.
)notice" },
        { "zlib", "zlib", "zlib1g",
          R"notice(Format: http://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zlib
Upstream-Contact: zlib@gzip.org
Source: http://zlib.net/
Comment: This is the pre-packaged Debian Linux version of the zlib compression
 library.  It was packaged by Michael Alan Dorman <mdorman@debian.org>
 from sources originally retrieved from ftp.uu.net in the directory
 /pub/archiving/zip/zlib as the file zlib-1.0.4.tar.gz.
 .
 The deflate format used by zlib was defined by Phil Katz. The deflate
 and zlib specifications were written by Peter Deutsch. Thanks to all the
 people who reported problems and suggested various improvements in zlib;
 they are too numerous to cite here.
Files-Excluded:
 contrib/ada
 contrib/amd64
 contrib/asm686
 contrib/blast
 contrib/delphi
 contrib/dotzlib
 contrib/gcc_gvmat64
 contrib/infback9
 contrib/inflate86
 contrib/iostream
 contrib/iostream2
 contrib/iostream3
 contrib/masmx64
 contrib/masmx86
 contrib/pascal
 contrib/puff
 contrib/testzlib
 contrib/untgz
 contrib/vstudio
 doc/rfc1950.txt
 doc/rfc1951.txt
 doc/rfc1952.txt
 win32

Files: *
Copyright: 1995-2013 Jean-loup Gailly and Mark Adler
License: Zlib

Files: amiga/Makefile.pup
Copyright: 1998 by Andreas R. Kleinert
License: Zlib

Files: contrib/minizip/*
Copyright: 1998-2010 Gilles Vollant
           2007-2008 Even Rouault
           2009-2010 Mathias Svensson
License: Zlib

Files: debian/*
Copyright: 2000-2017 Mark Brown
License: Zlib

License: Zlib
 This software is provided 'as-is', without any express or implied
 warranty.  In no event will the authors be held liable for any damages
 arising from the use of this software.
 .
 Permission is granted to anyone to use this software for any purpose,
 including commercial applications, and to alter it and redistribute it
 freely, subject to the following restrictions:
 .
 1. The origin of this software must not be misrepresented; you must not
    claim that you wrote the original software. If you use this software
    in a product, an acknowledgment in the product documentation would be
    appreciated but is not required.
 2. Altered source versions must be plainly marked as such, and must not be
    misrepresented as being the original software.
 3. This notice may not be removed or altered from any source distribution.
 .
 Jean-loup Gailly        Mark Adler
 jloup@gzip.org          madler@alumni.caltech.edu
 .
 If you use the zlib library in a product, we would appreciate *not* receiving
 lengthy legal documents to sign.  The sources are provided for free but without
 warranty of any kind.  The library has been entirely written by Jean-loup
 Gailly and Mark Adler; it does not include third-party code.
 .
 If you redistribute modified sources, we would appreciate that you include in
 the file ChangeLog history information documenting your changes.  Please read
 the FAQ for more information on the distribution of modified source versions.
)notice" },
        { "libpng", "libpng", "libpng16-16",
          R"notice(Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: libpng
Source: http://www.libpng.org/pub/png/

Files: *
Copyright: 1995-2022 The PNG Reference Library Authors.
           1998-2018 Glenn Randers-Pehrson
           2018-2022 Cosmin Truta
License: libpng

Files: arm/*
Copyright: 2018-2019 Cosmin Truta
           2017-2018 Arm Holdings. All rights reserved.
           2014,2016 Glenn Randers-Pehrson
License: libpng

Files: contrib/pngminus/*
Copyright: 1999-2019 Willem van Schaik
License: expat

Files: contrib/tools/*
Copyright: 2013-2017 John Cunningham Bowler
           2015 Glenn Randers-Pehrson
License: libpng

Files: pngwutil.c pngstruct.h pngwrite.c pnginfo.h pngrio.c png.h
       pngread.c pngwio.c pngrutil.c pngmem.c pngget.c pngtest.c
       pngrtran.c pngpriv.h pngset.c pngpread.c
       pngdebug.h pngerror.c pngwtran.c png.c pngtrans.c example.c
Copyright: 1996, 1997 Andreas Dilger
           1995, 1996 Guy Eric Schalnat, Group 42, Inc.
           1998-2013 Glenn Randers-Pehrson
           2018-2022 Cosmin Truta
License: libpng

Files: contrib/gregbook/*
       contrib/visupng/resource.h
       contrib/visupng/cexcept.h
Copyright: 2000-2008 Adam M. Costello and Cosmin Truta
           1998-2017 Greg Roelofs
License: GPL-2+ or BSD-like-with-advertising-clause

Files: contrib/visupng/PngFile.c contrib/visupng/PngFile.h
       contrib/visupng/VisualPng.c
Copyright: 2000,2017 Willem van Schaik
License: libpng

Files: contrib/libtests/tarith.c
Copyright: 2011-2013 John Cunningham Bowler
           2021 Cosmin Truta
License: libpng

Files: contrib/oss-fuzz/*
Copyright: 2017 Glenn Randers-Pehrson
           2016 Google Inc.
License: libpng OR Apache-2.0 OR BSD-3-clause

Files: contrib/oss-fuzz/Dockerfile
Copyright: 2016 Google Inc.
License: Apache-2.0

Files: debian/*
Copyright:      2001 Philippe Troin <phil@fifi.org>
                2002 Junichi Uekawa <dancer@debian.org>
                2003 Josselin Mouette <joss@debian.org>
           2006-2009 Anibal Monsalve Salazar <anibal@debian.org>
           2011-2014 Nobuhiro Iwamatsu <iwamatsu@debian.org>
           2016-2022 Gianfranco Costamagna <locutusofborg@debian.org>
           2016-2017 Tobias Frost <tobi@debian.org>
License: GPL-2+

License: expat
 Permission is hereby granted, free of charge, to any person obtaining
 a copy of this software and associated documentation files (the
 "Software"), to deal in the Software without restriction, including
 without limitation the rights to use, copy, modify, merge, publish,
 distribute, sublicense, and/or sell copies of the Software, and to
 permit persons to whom the Software is furnished to do so, subject to
 the following conditions:
 .
 The above copyright notice and this permission notice shall be
 included in all copies or substantial portions of the Software.
 .
 THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
 EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
 MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND
 NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS
 BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN
 ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN
 CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
 SOFTWARE.

License: GPL-2+
 This package is free software; you can redistribute it and/or modify
 it under the terms of the GNU General Public License as published by
 the Free Software Foundation; either version 2 of the License, or
 (at your option) any later version.
 .
 This package is distributed in the hope that it will be useful,
 but WITHOUT ANY WARRANTY; without even the implied warranty of
 MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the
 GNU General Public License for more details.
 .
 You should have received a copy of the GNU General Public License
 along with this program. If not, see <http://www.gnu.org/licenses/>
 .
 On Debian systems, the complete text of the GNU General
 Public License version 2 can be found in "/usr/share/common-licenses/GPL-2".

License: BSD-like-with-advertising-clause
 Permission is granted to anyone to use this software for any purpose,
 including commercial applications, and to alter it and redistribute
 it freely, subject to the following restrictions:
 .
 1. Redistributions of source code must retain the above copyright
     notice, disclaimer, and this list of conditions.
 2. Redistributions in binary form must reproduce the above copyright
    notice, disclaimer, and this list of conditions in the documenta-
    tion and/or other materials provided with the distribution.
  3. All advertising materials mentioning features or use of this
     software must display the following acknowledgment:
 .
 This product includes software developed by Greg Roelofs
 and contributors for the book, "PNG: The Definitive Guide,"
 published by O'Reilly and Associates.

License: libpng
 Here is the copyright and license for libpng:
 . 
   libpng versions 1.2.6, August 15, 2004, through 1.5.2, March 31, 2011, are
   Copyright (c) 2004, 2006-2011 Glenn Randers-Pehrson, and are
   distributed according to the same disclaimer and license as libpng-1.2.5
   with the following individual added to the list of Contributing Authors
 .
     Cosmin Truta
 .
   libpng versions 1.0.7, July 1, 2000, through 1.2.5 - October 3, 2002, are
   Copyright (c) 2000-2002 Glenn Randers-Pehrson, and are
   distributed according to the same disclaimer and license as libpng-1.0.6
   with the following individuals added to the list of Contributing Authors
 .
     Simon-Pierre Cadieux
     Eric S. Raymond
     Gilles Vollant
 .
   and with the following additions to the disclaimer:
 .
   There is no warranty against interference with your enjoyment of the
   library or against infringement.  There is no warranty that our
   efforts or the library will fulfill any of your particular purposes
   or needs.  This library is provided with all faults, and the entire
   risk of satisfactory quality, performance, accuracy, and effort is with
   the user.
 .
   libpng versions 0.97, January 1998, through 1.0.6, March 20, 2000, are
   Copyright (c) 1998, 1999 Glenn Randers-Pehrson, and are
   distributed according to the same disclaimer and license as libpng-0.96,
   with the following individuals added to the list of Contributing Authors:
 .
     Tom Lane
     Glenn Randers-Pehrson
     Willem van Schaik
 .
   (Version 0.96 Copyright (c) 1996, 1997 Andreas Dilger)
   (Version 0.88 Copyright (c) 1995, 1996 Guy Eric Schalnat, Group 42, Inc.)
 .
   Authors and maintainers:
   libpng versions 0.71, May 1995, through 0.88, January 1996: Guy Schalnat
   libpng versions 0.89c, June 1996, through 0.96, May 1997: Andreas Dilger
   libpng versions 0.97, January 1998, through 1.2.26 - April 2, 2008: Glenn
   See also "Contributing Authors", below.
 .
 .
   COPYRIGHT NOTICE, DISCLAIMER, and LICENSE:
 .
   If you modify libpng you may insert additional notices immediately following
   this sentence.
 .
   libpng versions 1.2.6, August 15, 2004, through 1.2.26, April 2, 2008, are
   Copyright (c) 2004, 2006-2008 Glenn Randers-Pehrson, and are
   distributed according to the same disclaimer and license as libpng-1.2.5
   with the following individual added to the list of Contributing Authors:
 .
      Cosmin Truta
 .
   libpng versions 1.0.7, July 1, 2000, through 1.2.5, October 3, 2002, are
   Copyright (c) 2000-2002 Glenn Randers-Pehrson, and are
   distributed according to the same disclaimer and license as libpng-1.0.6
   with the following individuals added to the list of Contributing Authors:
 .
      Simon-Pierre Cadieux
      Eric S. Raymond
      Gilles Vollant
 .
   and with the following additions to the disclaimer:
 .
      There is no warranty against interference with your enjoyment of the
      library or against infringement.  There is no warranty that our
      efforts or the library will fulfill any of your particular purposes
      or needs.  This library is provided with all faults, and the entire
      risk of satisfactory quality, performance, accuracy, and effort is with
      the user.
 .
   libpng versions 0.97, January 1998, through 1.0.6, March 20, 2000, are
   Copyright (c) 1998, 1999, 2000 Glenn Randers-Pehrson, and are
   distributed according to the same disclaimer and license as libpng-0.96,
   with the following individuals added to the list of Contributing Authors:
 .
      Tom Lane
      Glenn Randers-Pehrson
      Willem van Schaik
 .
   libpng versions 0.89, June 1996, through 0.96, May 1997, are
   Copyright (c) 1996, 1997 Andreas Dilger
   Distributed according to the same disclaimer and license as libpng-0.88,
   with the following individuals added to the list of Contributing Authors:
 .
      John Bowler
      Kevin Bracey
      Sam Bushell
      Magnus Holmgren
      Greg Roelofs
      Tom Tanner
 .
   libpng versions 0.5, May 1995, through 0.88, January 1996, are
   Copyright (c) 1995, 1996 Guy Eric Schalnat, Group 42, Inc.
 .
   For the purposes of this copyright and license, "Contributing Authors"
   is defined as the following set of individuals:
 .
      Andreas Dilger
      Dave Martindale
      Guy Eric Schalnat
      Paul Schmidt
      Tim Wegner
 .
   The PNG Reference Library is supplied "AS IS".  The Contributing Authors
   and Group 42, Inc. disclaim all warranties, expressed or implied,
   including, without limitation, the warranties of merchantability and of
   fitness for any purpose.  The Contributing Authors and Group 42, Inc.
   assume no liability for direct, indirect, incidental, special, exemplary,
   or consequential damages, which may result from the use of the PNG
   Reference Library, even if advised of the possibility of such damage.
 .
   Permission is hereby granted to use, copy, modify, and distribute this
   source code, or portions hereof, for any purpose, without fee, subject
   to the following restrictions:
 .
   1. The origin of this source code must not be misrepresented.
 .
   2. Altered versions must be plainly marked as such and
      must not be misrepresented as being the original source.
 .
   3. This Copyright notice may not be removed or altered from
      any source or altered source distribution.
 .
   The Contributing Authors and Group 42, Inc. specifically permit, without
   fee, and encourage the use of this source code as a component to
   supporting the PNG file format in commercial products.  If you use this
   source code in a product, acknowledgment is not required but would be
   appreciated.
 .
   contrib/pngsuite:
   --------
   (c) Willem van Schaik, 1999, 2011
 .
   Permission to use, copy, modify, and distribute these images for any
   purpose and without fee is hereby granted.

License: Apache-2.0
 Licensed under the Apache License, Version 2.0 (the "License");
 you may not use this file except in compliance with the License.
 You may obtain a copy of the License at
 .
  http://www.apache.org/licenses/LICENSE-2.0
 .
 Unless required by applicable law or agreed to in writing, software
 distributed under the License is distributed on an "AS IS" BASIS,
 WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied.
 See the License for the specific language governing permissions and
 limitations under the License.
 .
 On Debian systems, the full text of the Apache License
 can be found in the file `/usr/share/common-licenses/Apache-2.0'.

License: BSD-3-clause
 Redistribution and use in source and binary forms, with or without
 modification, are permitted provided that the following conditions
 are met:
 1. Redistributions of source code must retain the above copyright
    notice, this list of conditions and the following disclaimer.
 2. Redistributions in binary form must reproduce the above copyright
    notice, this list of conditions and the following disclaimer in the
    documentation and/or other materials provided with the distribution.
 3. Neither the name of the University nor the names of its contributors
    may be used to endorse or promote products derived from this software
    without specific prior written permission.
 .
 THIS SOFTWARE IS PROVIDED BY THE REGENTS AND CONTRIBUTORS ``AS IS'' AND
 ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE
 IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE
 ARE DISCLAIMED.  IN NO EVENT SHALL THE REGENTS OR CONTRIBUTORS BE LIABLE
 FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL
 DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS
 OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION)
 HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT
 LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY
 OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF
 SUCH DAMAGE.

)notice" },
        { "libjpeg-turbo", "libjpeg-turbo", "libjpeg62-turbo",
          R"notice(Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: libjpeg-turbo
Source: https://github.com/libjpeg-turbo/libjpeg-turbo

Files: BUILDING.md
 CMakeLists.txt
 ChangeLog.md
 LICENSE.md
 README.ijg
 README.md
 change.log
 cjpeg.1
 cmakescripts/BuildPackages.cmake
 cmakescripts/PackageInfo.cmake
 cmakescripts/cmake_uninstall.cmake.in
 cmakescripts/testclean.cmake
 croptest.in
 djpeg.1
 doc/html/annotated.html
 doc/html/bc_s.png
 doc/html/bdwn.png
 doc/html/classes.html
 doc/html/closed.png
 doc/html/doc.png
 doc/html/doxygen-extra.css
 doc/html/doxygen.css
 doc/html/doxygen.svg
 doc/html/folderclosed.png
 doc/html/folderopen.png
 doc/html/functions.html
 doc/html/functions_vars.html
 doc/html/group___turbo_j_p_e_g.html
 doc/html/index.html
 doc/html/modules.html
 doc/html/nav_f.png
 doc/html/nav_g.png
 doc/html/nav_h.png
 doc/html/open.png
 doc/html/search/all_0.html
 doc/html/search/all_0.js
 doc/html/search/all_1.html
 doc/html/search/all_1.js
 doc/html/search/all_2.html
 doc/html/search/all_2.js
 doc/html/search/all_3.html
 doc/html/search/all_3.js
 doc/html/search/all_4.html
 doc/html/search/all_4.js
 doc/html/search/all_5.html
 doc/html/search/all_5.js
 doc/html/search/all_6.html
 doc/html/search/all_6.js
 doc/html/search/all_7.html
 doc/html/search/all_7.js
 doc/html/search/all_8.html
 doc/html/search/all_8.js
 doc/html/search/all_9.html
 doc/html/search/all_9.js
 doc/html/search/classes_0.html
 doc/html/search/classes_0.js
 doc/html/search/close.svg
 doc/html/search/enums_0.html
 doc/html/search/enums_0.js
 doc/html/search/enumvalues_0.html
 doc/html/search/enumvalues_0.js
 doc/html/search/functions_0.html
 doc/html/search/functions_0.js
 doc/html/search/groups_0.html
 doc/html/search/groups_0.js
 doc/html/search/mag_sel.svg
 doc/html/search/nomatches.html
 doc/html/search/search.css
 doc/html/search/search_l.png
 doc/html/search/search_m.png
 doc/html/search/search_r.png
 doc/html/search/searchdata.js
 doc/html/search/typedefs_0.html
 doc/html/search/typedefs_0.js
 doc/html/search/variables_0.html
 doc/html/search/variables_0.js
 doc/html/search/variables_1.html
 doc/html/search/variables_1.js
 doc/html/search/variables_2.html
 doc/html/search/variables_2.js
 doc/html/search/variables_3.html
 doc/html/search/variables_3.js
 doc/html/search/variables_4.html
 doc/html/search/variables_4.js
 doc/html/search/variables_5.html
 doc/html/search/variables_5.js
 doc/html/search/variables_6.html
 doc/html/search/variables_6.js
 doc/html/search/variables_7.html
 doc/html/search/variables_7.js
 doc/html/search/variables_8.html
 doc/html/search/variables_8.js
 doc/html/search/variables_9.html
 doc/html/search/variables_9.js
 doc/html/splitbar.png
 doc/html/structtjregion.html
 doc/html/structtjscalingfactor.html
 doc/html/structtjtransform.html
 doc/html/sync_off.png
 doc/html/sync_on.png
 doc/html/tabs.css
 doc/html/tab_a.png
 doc/html/tab_b.png
 doc/html/tab_h.png
 doc/html/tab_s.png
 doxygen-extra.css
 doxygen.config
 example.txt
 fuzz/CMakeLists.txt
 fuzz/build.sh
 java/CMakeLists.txt
 java/MANIFEST.MF
 java/README
 java/doc/allclasses-frame.html
 java/doc/allclasses-noframe.html
 java/doc/constant-values.html
 java/doc/deprecated-list.html
 java/doc/help-doc.html
 java/doc/index-all.html
 java/doc/index.html
 java/doc/org/libjpegturbo/turbojpeg/TJ.html
 java/doc/org/libjpegturbo/turbojpeg/TJCompressor.html
 java/doc/org/libjpegturbo/turbojpeg/TJCustomFilter.html
 java/doc/org/libjpegturbo/turbojpeg/TJDecompressor.html
 java/doc/org/libjpegturbo/turbojpeg/TJException.html
 java/doc/org/libjpegturbo/turbojpeg/TJScalingFactor.html
 java/doc/org/libjpegturbo/turbojpeg/TJTransform.html
 java/doc/org/libjpegturbo/turbojpeg/TJTransformer.html
 java/doc/org/libjpegturbo/turbojpeg/YUVImage.html
 java/doc/org/libjpegturbo/turbojpeg/package-frame.html
 java/doc/org/libjpegturbo/turbojpeg/package-summary.html
 java/doc/org/libjpegturbo/turbojpeg/package-tree.html
 java/doc/overview-tree.html
 java/doc/package-list
 java/doc/resources/background.gif
 java/doc/resources/tab.gif
 java/doc/resources/titlebar.gif
 java/doc/resources/titlebar_end.gif
 java/doc/script.js
 java/doc/serialized-form.html
 java/doc/stylesheet.css
 jconfig.h.in
 jconfigint.h.in
 jpeg_nbits_table.h
 jpegtran.1
 jversion.h.in
 libjpeg.map.in
 md5/CMakeLists.txt
 rdjpgcom.1
 release/Config.cmake.in
 release/Distribution.xml.in
 release/License.rtf
 release/ReadMe.txt
 release/Welcome.rtf.in
 release/deb-control.in
 release/installer.nsi.in
 release/libjpeg.pc.in
 release/libturbojpeg.pc.in
 release/makedpkg.in
 release/makemacpkg.in
 release/makerpm.in
 release/makesrpm.in
 release/maketarball.in
 release/rpm.spec.in
 sharedlib/CMakeLists.txt
 simd/CMakeLists.txt
 simd/nasm/jsimdcfg.inc
 simd/nasm/jsimdcfg.inc.h
 testimages/nightshot_iso_100.bmp
 testimages/nightshot_iso_100.txt
 testimages/test.scan
 testimages/test1.icc
 testimages/test2.icc
 testimages/testimgari.jpg
 testimages/testimgint.jpg
 testimages/testorig.jpg
 testimages/testorig.ppm
 testimages/testorig12.jpg
 testimages/vgl_5674_0098.bmp
 testimages/vgl_6434_0018a.bmp
 testimages/vgl_6548_0026a.bmp
 tjbenchtest.in
 tjbenchtest.java.in
 tjexampletest.in
 tjexampletest.java.in
 turbojpeg-mapfile
 turbojpeg-mapfile.jni
 usage.txt
 win/gcc/projectTargets-release.cmake.in
 win/jconfig.h.in
 win/jpeg.rc.in
 win/jpeg62-memsrcdst.def
 win/jpeg62.def
 win/jpeg7-memsrcdst.def
 win/jpeg7.def
 win/jpeg8.def
 win/projectTargets.cmake.in
 win/turbojpeg.rc.in
 win/vc/projectTargets-release.cmake.in
 wizard.txt
 wrjpgcom.1
Copyright: 1991-2020, Thomas G. Lane, Guido Vollbeding
           1999-2006, MIYASAKA Masaru
           2009-2023, D. R. Commander
           2009-2011, Nokia Corporation and/or its subsidiary(-ies)
           2009, 2012, Pierre Ossman for Cendio AB
           2011-2016, Siarhei Siamashka
           2013-2014, Linaro Limited
           2013-2014, MIPS Technologies, Inc.
           2015-2016, 2018 Matthieu Darbois
           2015, 2020, Google, Inc.
           2015, Intel Corporation
           2019-2020, Arm Limited
License: BSD-BY-LC-NE
Comment:
 Assuming main license, no license specified.

Files: cderror.h
 cdjpeg.c
 cdjpeg.h
 cjpeg.c
 jcapimin.c
 jccolext.c
 jchuff.h
 jcinit.c
 jcmarker.c
 jcmaster.c
 jcparam.c
 jcprepct.c
 jctrans.c
 jdapimin.c
 jdatadst-tj.c
 jdatadst.c
 jdatasrc-tj.c
 jdatasrc.c
 jdcolext.c
 jdct.h
 jdmainct.c
 jdmarker.c
 jdmerge.h
 jdmrgext.c
 jdphuff.c
 jdtrans.c
 jerror.c
 jerror.h
 jfdctfst.c
 jfdctint.c
 jidctflt.c
 jidctfst.c
 jidctint.c
 jidctred.c
 jinclude.h
 jmemmgr.c
 jmemnobs.c
 jmorecfg.h
 jquant1.c
 jquant2.c
 jstdhuff.c
 jutils.c
 rdbmp.c
 rdjpgcom.c
 rdswitch.c
 rdtarga.c
 wrjpgcom.c
 wrppm.c
 wrtarga.c
Copyright: 1991-1994, Thomas G. Lane.
  1991-1996, Thomas G. Lane.
  1991-1997, Thomas G. Lane.
  1991-1998, Thomas G. Lane.
  1992-1996, Thomas G. Lane.
  1994-1996, Thomas G. Lane.
  1994-1997, Thomas G. Lane.
  1994-1998, Thomas G. Lane.
  1995-1997, Thomas G. Lane.
  1995-1998, Thomas G. Lane.
  2009, 2011, 2014-2015, 2018, 2020, D. R. Commander
  2009, 2011, 2015, 2023, D. R. Commander
  2009, 2014-2015, 2020, D. R. Commander
  2009, 2015, D. R. Commander
  2009-2011, 2018, D. R. Commander
  2009-2012, 2015, 2022, D. R. Commander
  2009-2019, 2021, D. R. Commander
  2010, 2013-2014, 2017, 2019-2022, D. R. Commander
  2010, 2016, 2018, D. R. Commander
  2010, 2016, D. R. Commander
  2010, 2018, 2022, D. R. Commander
  2010, D. R. Commander
  2010, 2020, D. R. Commander
  2011, 2014, 2016, 2019, 2022, D. R. Commander
  2011, 2015, 2020, 2023, D. R. Commander
  2011, 2016, 2019, D. R. Commander
  2012, 2015, 2022, D. R. Commander
  2013, 2016, 2022, D. R. Commander
  2014, 2017, 2021-2022, D. R. Commander
  2014, 2022, D. R. Commander
  2014, D. R. Commander
  2015, 2017-2018, 2021-2022, D. R. Commander
  2015, 2020, D. R. Commander
  2015, D. R. Commander
  2015-2016, 2018-2022, D. R. Commander
  2016, 2021-2022, D. R. Commander
  2016, 2022, D. R. Commander
  2017, 2019, 2021, D. R. Commander
  2017, 2019, 2022, D. R. Commander
  2017, 2019-2020, 2022, D. R. Commander
  2017-2018, D. R. Commander
  2018, 2021-2022, D. R. Commander
  2019, 2022, D. R. Commander
  2020, 2022, D. R. Commander
  2021, D. R. Commander
  2022, D. R. Commander
License: BSD-BY-LC-NE

Files: simd/i386/jccolext-mmx.asm
 simd/i386/jccolor-mmx.asm
 simd/i386/jcgray-mmx.asm
 simd/i386/jcgryext-mmx.asm
 simd/i386/jcsample-mmx.asm
 simd/i386/jcsample-sse2.asm
 simd/i386/jdcolext-mmx.asm
 simd/i386/jdcolext-sse2.asm
 simd/i386/jdcolor-mmx.asm
 simd/i386/jdcolor-sse2.asm
 simd/i386/jdmerge-mmx.asm
 simd/i386/jdmerge-sse2.asm
 simd/i386/jdmrgext-mmx.asm
 simd/i386/jdmrgext-sse2.asm
 simd/i386/jdsample-mmx.asm
 simd/i386/jdsample-sse2.asm
 simd/i386/jfdctflt-3dn.asm
 simd/i386/jfdctflt-sse.asm
 simd/i386/jfdctfst-mmx.asm
 simd/i386/jfdctfst-sse2.asm
 simd/i386/jfdctint-avx2.asm
 simd/i386/jfdctint-mmx.asm
 simd/i386/jfdctint-sse2.asm
 simd/i386/jidctflt-3dn.asm
 simd/i386/jidctflt-sse.asm
 simd/i386/jidctflt-sse2.asm
 simd/i386/jidctfst-mmx.asm
 simd/i386/jidctfst-sse2.asm
 simd/i386/jidctint-avx2.asm
 simd/i386/jidctint-mmx.asm
 simd/i386/jidctint-sse2.asm
 simd/i386/jidctred-mmx.asm
 simd/i386/jidctred-sse2.asm
 simd/i386/jquant-3dn.asm
 simd/i386/jquant-mmx.asm
 simd/i386/jquant-sse.asm
 simd/i386/jquantf-sse2.asm
 simd/i386/jquanti-sse2.asm
 simd/i386/jsimdcpu.asm
 simd/nasm/jdct.inc
 simd/x86_64/jdcolor-sse2.asm
 simd/x86_64/jdmerge-sse2.asm
 simd/x86_64/jfdctflt-sse.asm
 simd/x86_64/jfdctfst-sse2.asm
 simd/x86_64/jfdctint-avx2.asm
 simd/x86_64/jfdctint-sse2.asm
 simd/x86_64/jsimdcpu.asm
Copyright: 1999-2006, MIYASAKA Masaru
  2009, 2012, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2009, 2016, 2018, 2020, D. R. Commander
  2009, 2016, 2020, D. R. Commander
  2009, 2016, D. R. Commander
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2011, 2016, D. R. Commander
  2012, 2016, D. R. Commander
  2016, 2020, D. R. Commander
  2016, D. R. Commander
  2018, D. R. Commander
License: Zlib

Files: fuzz/cjpeg.cc
 fuzz/compress.cc
 fuzz/compress_yuv.cc
 fuzz/decompress.cc
 fuzz/decompress_yuv.cc
 fuzz/transform.cc
 java/TJBench.java
 java/TJExample.java
 java/TJUnitTest.java
 java/org/libjpegturbo/turbojpeg/TJCustomFilter.java
 java/org/libjpegturbo/turbojpeg/TJLoader-unix.java.in
 java/org/libjpegturbo/turbojpeg/TJLoader-win.java.in
 java/org/libjpegturbo/turbojpeg/TJTransform.java
 jcstest.c
 md5/md5.h
 md5/md5cmp.c
 release/uninstall.in
 strtest.c
 tjbench.c
 tjexample.c
 tjunittest.c
 tjutil.c
 tjutil.h
 turbojpeg-jni.c
 turbojpeg.h
Copyright: 2009-2011, 2013, 2016, 2020, D. R. Commander
  2009-2014, 2016-2019, 2021, 2023, D. R. Commander
  2009-2014, 2017-2019, 2022-2023, D. R. Commander
  2009-2015, 2017, 2020-2021, 2023, D. R. Commander
  2009-2019, 2021-2023, D. R. Commander
  2011, 2013, 2018, 2023, D. R. Commander
  2011, 2013, 2023, D. R. Commander
  2011, 2019, D. R. Commander
  2011, 2022, D. R. Commander
  2011, D. R. Commander
  2011-2012, 2014-2015, 2017, 2019, 2021-2023, D. R. Commander
  2011-2012, 2014-2015, 2017-2018, 2023, D. R. Commander
  2011-2013, 2016, 2020, D. R. Commander
  2011-2018, 2023, D. R. Commander
  2011-2023, D. R. Commander
  2013, 2016, D. R. Commander
  2018, D. R. Commander
  2021, D. R. Commander
  2022, D. R. Commander
License: BSD-3-clause

Files: coderules.txt
 jcapistd.c
 jccoefct.c
 jcmainct.c
 jcomapi.c
 jconfig.txt
 jdmainct.h
 jdmaster.h
 jdpostct.c
 jdsample.h
 jfdctflt.c
 jmemsys.h
 simd/mips64/jcsample.h
 simd/powerpc/jcsample.h
Copyright: 1991-1994, Thomas G. Lane.
  1991-1995, Thomas G. Lane.
  1991-1996, Thomas G. Lane.
  1992-1997, Thomas G. Lane.
  1994-1996, Thomas G. Lane.
  1994-1997, Thomas G. Lane.
License: BSD-BY-LC-NE

Files: simd/powerpc/jccolor-altivec.c
 simd/powerpc/jcgray-altivec.c
 simd/powerpc/jcsample-altivec.c
 simd/powerpc/jdcolext-altivec.c
 simd/powerpc/jdcolor-altivec.c
 simd/powerpc/jdmerge-altivec.c
 simd/powerpc/jdmrgext-altivec.c
 simd/powerpc/jdsample-altivec.c
 simd/powerpc/jfdctfst-altivec.c
 simd/powerpc/jfdctint-altivec.c
 simd/powerpc/jidctfst-altivec.c
 simd/powerpc/jidctint-altivec.c
 simd/powerpc/jquanti-altivec.c
 simd/powerpc/jsimd_altivec.h
Copyright: 2014, 2020, D. R. Commander
  2014, D. R. Commander
  2014-2015, 2020, D. R. Commander
  2014-2015, D. R. Commander
  2015, D. R. Commander
License: Zlib

Files: simd/x86_64/jcsample-sse2.asm
 simd/x86_64/jdcolext-sse2.asm
 simd/x86_64/jdmrgext-sse2.asm
 simd/x86_64/jdsample-sse2.asm
 simd/x86_64/jidctflt-sse2.asm
 simd/x86_64/jidctfst-sse2.asm
 simd/x86_64/jidctint-avx2.asm
 simd/x86_64/jidctint-sse2.asm
 simd/x86_64/jidctred-sse2.asm
 simd/x86_64/jquantf-sse2.asm
 simd/x86_64/jquanti-sse2.asm
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, 2012, 2016, D. R. Commander
  2009, 2012, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2009, 2016, 2018, 2020, D. R. Commander
  2009, 2016, 2020, D. R. Commander
  2009, 2016, D. R. Commander
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2018, Matthias Räncker.
License: Zlib

Files: simd/arm/aarch32/jchuff-neon.c
 simd/arm/aarch64/jccolext-neon.c
 simd/arm/align.h
 simd/arm/jcgray-neon.c
 simd/arm/jcgryext-neon.c
 simd/arm/jcsample-neon.c
 simd/arm/jdcolor-neon.c
 simd/arm/jdmerge-neon.c
 simd/arm/jfdctfst-neon.c
 simd/arm/jidctfst-neon.c
 simd/arm/jquanti-neon.c
Copyright: 2020, Arm Limited
  2020-2021, Arm Limited
License: Zlib

Files: simd/arm/aarch32/jccolext-neon.c
 simd/arm/aarch64/jchuff-neon.c
 simd/arm/jccolor-neon.c
 simd/arm/jdcolext-neon.c
 simd/arm/jdmrgext-neon.c
 simd/arm/jdsample-neon.c
 simd/arm/jfdctint-neon.c
 simd/arm/jidctint-neon.c
 simd/arm/jidctred-neon.c
 simd/arm/neon-compat.h.in
Copyright: 2020, 2022, D. R. Commander
  2020, Arm Limited.
  2020, D. R. Commander
  2020-2021, Arm Limited.
License: Zlib

Files: simd/i386/jcsample-avx2.asm
 simd/i386/jdcolext-avx2.asm
 simd/i386/jdcolor-avx2.asm
 simd/i386/jdmerge-avx2.asm
 simd/i386/jdmrgext-avx2.asm
 simd/i386/jdsample-avx2.asm
 simd/x86_64/jdcolor-avx2.asm
 simd/x86_64/jdmerge-avx2.asm
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, 2012, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2009, 2016, D. R. Commander
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2012, 2016, D. R. Commander
  2015, Intel Corporation.
  2016, D. R. Commander
License: Zlib

Files: java/org/libjpegturbo/turbojpeg/TJ.java
 java/org/libjpegturbo/turbojpeg/TJCompressor.java
 java/org/libjpegturbo/turbojpeg/TJDecompressor.java
 java/org/libjpegturbo/turbojpeg/TJException.java
 java/org/libjpegturbo/turbojpeg/TJScalingFactor.java
 java/org/libjpegturbo/turbojpeg/TJTransformer.java
 java/org/libjpegturbo/turbojpeg/YUVImage.java
Copyright: 2011, 2013-2015, 2023, D. R. Commander
  2011, 2018, D. R. Commander
  2011-2013, 2017-2018, 2020-2021, 2023, D. R. Commander
  2011-2015, 2018, 2020, 2023, D. R. Commander
  2011-2015, 2018, 2022-2023, D. R. Commander
  2014, 2017, 2023, D. R. Commander
  2015, Viktor Szathmáry
  2017-2018, D. R. Commander
License: BSD-3-clause

Files: simd/mips64/jcsample-mmi.c
 simd/mips64/jdsample-mmi.c
 simd/mips64/jfdctfst-mmi.c
 simd/mips64/jfdctint-mmi.c
 simd/mips64/jidctfst-mmi.c
 simd/mips64/jidctint-mmi.c
 simd/mips64/jquanti-mmi.c
Copyright: 1999-2006, MIYASAKA Masaru
  2014, 2018, 2020, D. R. Commander
  2014, 2018-2019, D. R. Commander
  2014-2015, 2018, 2020, D. R. Commander
  2014-2015, 2018-2019, D. R. Commander
  2015, 2018-2019, D. R. Commander
  2016-2017, Loongson Technology Corporation Limited, BeiJing
  2016-2018, Loongson Technology Corporation Limited, BeiJing
  2018-2019, D. R. Commander
License: Zlib

Files: cmyk.h
 jaricom.c
 jcarith.c
 jdarith.c
 jpegcomp.h
Copyright: 2010, 2020, D. R. Commander
  2015, 2018, 2021-2022, D. R. Commander
  2015, 2018, D. R. Commander
  2015-2020, 2022, D. R. Commander
  2017-2018, D. R. Commander
License: BSD-BY-LC-NE

Files: simd/i386/jccolext-avx2.asm
 simd/i386/jccolor-avx2.asm
 simd/i386/jcgray-avx2.asm
 simd/i386/jcgryext-avx2.asm
 simd/x86_64/jccolor-avx2.asm
 simd/x86_64/jcgray-avx2.asm
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, 2016, D. R. Commander
  2011, 2016, D. R. Commander
  2015, Intel Corporation.
  2016, D. R. Commander
License: Zlib

Files: simd/i386/jccolext-sse2.asm
 simd/i386/jccolor-sse2.asm
 simd/i386/jcgray-sse2.asm
 simd/i386/jcgryext-sse2.asm
 simd/x86_64/jccolor-sse2.asm
 simd/x86_64/jcgray-sse2.asm
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, 2016, D. R. Commander
  2011, 2016, D. R. Commander
  2016, D. R. Commander
License: Zlib

Files: simd/mips64/jccolor-mmi.c
 simd/mips64/jcgray-mmi.c
 simd/mips64/jdcolor-mmi.c
 simd/mips64/jdmerge-mmi.c
 simd/mips64/loongson-mmintrin.h
Copyright: 2011, 2014, D. R. Commander
  2011, 2015, D. R. Commander
  2016-2017, Loongson Technology Corporation Limited, BeiJing
  2016-2018, Loongson Technology Corporation Limited, BeiJing
  2019, D. R. Commander
License: Zlib

Files: doc/html/dynsections.js
 doc/html/menu.js
 doc/html/menudata.js
 doc/html/search/search.js
Copyright: 1997-2020, Dimitri van Heesch
License: Expat

Files: djpeg.c
 jdapistd.c
 jdinput.c
 jpeglib.h
Copyright: 1991-1997, Thomas G. Lane.
  1991-1998, Thomas G. Lane.
  1994-1996, Thomas G. Lane.
  2009-2011, 2013-2014, 2016-2017, 2020, D. R. Commander
  2010, 2015-2020, 2022, D. R. Commander
  2010, 2016, 2018, 2022, D. R. Commander
  2010-2011, 2013-2017, 2019-2020, 2022, D. R. Commander
  2015, Google, Inc.
License: BSD-BY-LC-NE

Files: simd/x86_64/jcsample-avx2.asm
 simd/x86_64/jdcolext-avx2.asm
 simd/x86_64/jdmrgext-avx2.asm
 simd/x86_64/jdsample-avx2.asm
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, 2012, 2016, D. R. Commander
  2009, 2012, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2009, 2016, D. R. Commander
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2015, Intel Corporation.
  2018, Matthias Räncker.
License: Zlib

Files: simd/i386/jquanti-avx2.asm
 simd/i386/jsimd.c
 simd/powerpc/jsimd.c
 simd/x86_64/jsimd.c
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2009-2011, 2013-2014, 2016, 2018, 2022, D. R. Commander
  2009-2011, 2014, 2016, 2018, 2022, D. R. Commander
  2009-2011, 2014-2016, 2018, 2022, D. R. Commander
  2015-2016, 2018, 2022, Matthieu Darbois.
  2016, 2018, D. R. Commander
  2016, Matthieu Darbois.
License: Zlib

Files: simd/mips64/jccolext-mmi.c
 simd/mips64/jcgryext-mmi.c
 simd/mips64/jdcolext-mmi.c
 simd/mips64/jdmrgext-mmi.c
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2014-2015, 2019, D. R. Commander.
  2015, 2019, D. R. Commander.
  2016-2018, Loongson Technology Corporation Limited, BeiJing.
License: Zlib

Files: java/org_libjpegturbo_turbojpeg_TJ.h
 java/org_libjpegturbo_turbojpeg_TJCompressor.h
 java/org_libjpegturbo_turbojpeg_TJDecompressor.h
 java/org_libjpegturbo_turbojpeg_TJTransformer.h
Copyright: 2009-2021, D. R. Commander
License: BSD-3-clause
Comment:
 Generated files. Assuming license as for the Java files.

Files: jdcol565.c
 jdmrg565.c
 wrbmp.c
Copyright: 1991-1997, Thomas G. Lane.
  1994-1996, Thomas G. Lane.
  2013, Linaro Limited.
  2014-2015, 2017, 2019, 2022, D. R. Commander
  2014-2015, 2018, 2020, D. R. Commander
  2014-2015, D. R. Commander
License: BSD-BY-LC-NE

Files: jccolor.c
 jcsample.c
 jddctmgr.c
Copyright: 1991-1996, Thomas G. Lane.
  1994-1996, Thomas G. Lane.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2009-2012, 2015, 2022, D. R. Commander
  2010, 2015, 2022, D. R. Commander
  2013, MIPS Technologies, Inc., California.
  2014, MIPS Technologies, Inc., California.
  2015, 2019, D. R. Commander
License: BSD-BY-LC-NE

Files: jpegtran.c
 transupp.c
 transupp.h
Copyright: 1991-2020, Thomas G. Lane, Guido Vollbeding.
  1995-2019, Thomas G. Lane, Guido Vollbeding.
  1997-2019, Thomas G. Lane, Guido Vollbeding.
  2010, 2012-2022, D. R. Commander
  2010, 2014, 2017, 2019-2022, D. R. Commander
  2010, 2017, 2021-2022, D. R. Commander
  2017, 2021, D. R. Commander
License: BSD-BY-LC-NE

Files: testimages/test1.icc.txt
 testimages/test2.icc.txt
Copyright: 1988, Jef Poskanzer
  1989, Jef Poskanzer
  1991-1997, Thomas G. Lane
  2015, 2017, 2022, D. R. Commander
  2015-2017, 2020-2023, D. R. Commander
License: Expat

Files: rdppm.c
 wrgif.c
Copyright: 1988, Jef Poskanzer.
  1989, Jef Poskanzer.
  1991-1997, Thomas G. Lane.
  2015, 2017, 2022, D. R. Commander.
  2015-2017, 2020-2023, D. R. Commander.
License: NTP

Files: jsimd.h
 jsimd_none.c
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2009-2011, 2014, 2022, D. R. Commander
  2011, 2014, 2022, D. R. Commander
  2015-2016, 2018, 2022, Matthieu Darbois.
  2020, Arm Limited.
License: Zlib

Files: simd/x86_64/jccolext-avx2.asm
 simd/x86_64/jcgryext-avx2.asm
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, 2016, D. R. Commander
  2011, 2016, D. R. Commander
  2015, Intel Corporation.
  2018, Matthias Räncker.
License: Zlib

Files: jdcolor.c
 jdmerge.c
Copyright: 1991-1997, Thomas G. Lane.
  1994-1996, Thomas G. Lane.
  2009, 2011, 2014-2015, 2020, D. R. Commander
  2009, 2011-2012, 2014-2015, D. R. Commander
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2013, Linaro Limited.
License: BSD-BY-LC-NE

Files: simd/x86_64/jccolext-sse2.asm
 simd/x86_64/jcgryext-sse2.asm
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, 2016, D. R. Commander
  2011, 2016, D. R. Commander
  2018, Matthias Räncker.
License: Zlib

Files: simd/i386/jchuff-sse2.asm
 simd/x86_64/jchuff-sse2.asm
Copyright: 1999-2006, MIYASAKA Masaru.
  2009-2011, 2014-2016, 2019, 2021, D. R. Commander
  2009-2011, 2014-2017, 2019, D. R. Commander
  2015, Matthieu Darbois.
  2018, Matthias Räncker.
License: Zlib

Files: jdhuff.c
 jdhuff.h
Copyright: 1991-1997, Thomas G. Lane.
  2009-2011, 2016, 2018-2019, D. R. Commander
  2010-2011, 2015-2016, 2021, D. R. Commander
  2018, Matthias Räncker.
License: BSD-BY-LC-NE

Files: jcicc.c
 jdicc.c
Copyright: 1997-1998, Thomas G. Lane, Todd Newman.
  2017, D. R. Commander
License: BSD-BY-LC-NE

Files: simd/i386/jcphuff-sse2.asm
 simd/x86_64/jcphuff-sse2.asm
Copyright: 1999-2006, MIYASAKA Masaru.
  2016, 2018, Matthieu Darbois
License: Zlib

Files: simd/powerpc/jccolext-altivec.c
 simd/powerpc/jcgryext-altivec.c
Copyright: 2014, Jay Foad.
  2014-2015, D. R. Commander
License: Zlib

Files: simd/arm/aarch32/jsimd_neon.S
 simd/arm/aarch64/jsimd_neon.S
Copyright: 2009-2011, Nokia Corporation and/or its subsidiary(-ies).
  2013-2014, Linaro Limited.
  2014, Linaro Limited.
  2014, Siarhei Siamashka.
  2014-2016, 2020, D. R. Commander
  2015, D. R. Commander
  2015-2016, 2018, Matthieu Darbois.
  2016, Siarhei Siamashka.
License: Zlib

Files: cmakescripts/GNUInstallDirs.cmake
Copyright: 2011, 2013-2015, Kitware, Inc.
  2011, Alex Neundorf
  2011, Eric NOULARD
  2011, Nikita Krupen'ko
  2013, Dimitri John Ledkov
  2014, Daniele E. Domenichelli
  2014, Rolf Eike Beer
  2015, Alex Turbov
  2016, 2019, D. R. Commander
  2016, Dmitry Marakasov
  2016, Roger Leigh
  2018, Matthias Räncker
License: BSD-3-clause

Files: turbojpeg.c
Copyright: 2009-2023, D. R. Commander
  2021, Alex Richardson.
License: BSD-3-clause

Files: md5/md5hl.c
Copyright: 2016, 2018-2019, 2022, D. R. Commander
License: BSD-3-clause

Files: md5/md5.c
Copyright: 2018, D. R. Commander
License: BSD-3-clause

Files: rdgif.c
Copyright: 1990, David Koblas
  1991-1997, Thomas G. Lane
  2021-2022, D. R. Commander
License: NTP

Files: rdcolmap.c
Copyright: 1994-1996, Thomas G. Lane.
License: NTP

Files: jcphuff.c
Copyright: 1995-1997, Thomas G. Lane.
  2011, 2015, 2018, 2021-2022, D. R. Commander
  2016, 2018, 2022, Matthieu Darbois.
  2020, Arm Limited.
  2021, Alex Richardson.
License: BSD-BY-LC-NE

Files: jchuff.c
Copyright: 1991-1997, Thomas G. Lane
  1996-1997, Agner Fog
  2009-2011, 2014-2016, 2018-2022, D. R. Commander
  2015, Matthieu Darbois
  2018, Matthias Räncker
  2020, Arm Limited
License: BSD-BY-LC-NE

Files: jpegint.h
Copyright: 1991-1997, Thomas G. Lane.
  2015, Google, Inc.
  2015-2016, 2019, 2021, D. R. Commander
  2021, Alex Richardson.
License: BSD-BY-LC-NE

Files: simd/arm/aarch32/jsimd.c
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2009-2011, 2013-2014, 2016, 2018, 2022, D. R. Commander
  2011, Nokia Corporation and/or its subsidiary(-ies)
  2015-2016, 2018, 2022, Matthieu Darbois
  2019, Google LLC.
  2020, Arm Limited.
License: Zlib

Files: jdsample.c
Copyright: 1991-1996, Thomas G. Lane.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2010, 2015-2016, D. R. Commander
  2014, MIPS Technologies, Inc., California.
  2015, Google, Inc.
  2019-2020, Arm Limited.
License: BSD-BY-LC-NE

Files: simd/jsimd.h
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2011, 2014-2016, 2018, 2020, 2022, D. R. Commander
  2013-2014, MIPS Technologies, Inc., California.
  2014, Linaro Limited.
  2015-2016, 2018, 2022, Matthieu Darbois.
  2016-2018, Loongson Technology Corporation Limited, BeiJing.
  2020, Arm Limited.
License: Zlib

Files: simd/arm/aarch64/jsimd.c
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2009-2011, 2013-2014, 2016, 2018, 2020, 2022, D. R. Commander
  2011, Nokia Corporation and/or its subsidiary(-ies).
  2015-2016, 2018, Matthieu Darbois.
  2020, Arm Limited.
License:zlib

Files: simd/arm/jchuff.h
Copyright: 1991-1997, Thomas G. Lane.
  2009, 2018, 2021, D. R. Commander
  2018, Matthias Räncker
  2020-2021, Arm Limited
License: BSD-BY-LC-NE

Files: jdmaster.c
Copyright: 1991-1997, Thomas G. Lane.
  2009-2011, 2016, 2019, 2022, D. R. Commander
  2013, Linaro Limited
  2015, Google, Inc.
License: BSD-BY-LC-NE

Files: jdcoefct.c
Copyright: 1994-1997, Thomas G. Lane.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2010, 2015-2016, 2019-2020, 2022, D. R. Commander
  2015, 2020, Google, Inc.
License: BSD-BY-LC-NE

Files: libjpeg.txt
Copyright: 1994-2013, Thomas G. Lane, Guido Vollbeding.
  2010, 2014-2018, 2020, 2022, D. R. Commander
  2015, Google, Inc.
License: BSD-BY-LC-NE

Files: simd/mips64/jsimd.c
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2009-2011, 2014, 2016, 2018, 2022, D. R. Commander
  2013-2014, MIPS Technologies, Inc., California.
  2015, 2018, 2022, Matthieu Darbois.
  2016-2018, Loongson Technology Corporation Limited, BeiJing.
License: Zlib

Files: simd/mips/jsimd.c
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2009-2011, 2014, 2016, 2018, 2020, 2022, D. R. Commander
  2013-2014, MIPS Technologies, Inc., California.
  2015-2016, 2018, 2022, Matthieu Darbois.
License: Zlib

Files: simd/x86_64/jquanti-avx2.asm
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, 2016, 2018, D. R. Commander
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2016, Matthieu Darbois.
  2018, Matthias Räncker.
License: Zlib

Files: jcdctmgr.c
Copyright: 1994-1996, Thomas G. Lane.
  1999-2006, MIYASAKA Masaru.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2011, 2014-2015, D. R. Commander
License: BSD-BY-LC-NE

Files: jdcoefct.h
Copyright: 1994-1997, Thomas G. Lane.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2020, Google, Inc.
License: BSD-BY-LC-NE

Files: simd/nasm/jcolsamp.inc
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2015, Intel Corporation.
License: Zlib

Files: jsimddct.h
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
License: Zlib

Files: structure.txt
Copyright: 1991-2012, Thomas G. Lane, Guido Vollbeding.
License: BSD-BY-LC-NE

Files: simd/arm/jcphuff-neon.c
Copyright: 2020-2021, Arm Limited
  2022, D. R. Commander
  2022, Matthieu Darbois
License: Zlib

Files: simd/mips/jsimd_dspr2.S
Copyright: 2013-2014, MIPS Technologies, Inc., California.
  2015, D. R. Commander
License: Zlib

Files: simd/nasm/jsimdext.inc
Copyright: 1999-2006, MIYASAKA Masaru.
  2009, Pierre Ossman <ossman@cendio.se> for Cendio AB
  2010, 2016, 2018-2019, D. R. Commander
  2018, Matthias Räncker.
  2018, Matthieu Darbois.
License: Zlib

Files: simd/mips64/jsimd_mmi.h
Copyright: 2016-2018, Loongson Technology Corporation Limited, BeiJing.
License: Zlib

Files: simd/mips/jsimd_dspr2_asm.h
Copyright: 2013, MIPS Technologies, Inc., California.
  2018, Matthieu Darbois.
License: Zlib

Files: debian/*
Copyright:
 2020-2023, Mike Gabriel <mike.gabriel@das-netzwerkteam.de>
 2014,      Ondřej Surý <ondrej@debian.org>
 2012-2013, Debian TigerVNC Packaging Team <pkg-tigervnc-devel@lists.alioth.debian.org>
 2011-2012, Canonical Ltd.
 2011-2012, Linaro Inc.
License: BSD-3-clause

Files: debian/extra/*
Copyright:
 2005, Guido Vollbeding <guido@jpegclub.org>
License: BSD-BY-LC-NE
Comment:
 No license information present in file headers.
 .
 Assume same license as for Files: * as author of these files
 has also been involved in development of the rest of the
 project files.

Files: debian/missing-sources/jquery* doc/html/jquery.js
Copyright: Copyright 2011, John Resig
           Copyright 2011, The Dojo Foundation
License: Expat

Files: debian/tjbench.1.in
Copyright: 2009-2019, 2021, D. R. Commander
License: BSD-3-clause

License: BSD-BY-LC-NE
 In plain English:
 .
 1. We don't promise that this software works.  (But if you find any bugs,
    please let us know!)
 2. You can use this software for whatever you want.  You don't have to pay us.
 3. You may not pretend that you wrote this software.  If you use it in a
    program, you must acknowledge somewhere in your documentation that
    you've used the IJG code.
 .
 In legalese:
 .
 The authors make NO WARRANTY or representation, either express or implied,
 with respect to this software, its quality, accuracy, merchantability, or
 fitness for a particular purpose.  This software is provided "AS IS", and you,
 its user, assume the entire risk as to its quality and accuracy.
 .
 This software is copyright (C) 1991-2010, Thomas G. Lane, Guido Vollbeding.
 All Rights Reserved except as specified below.
 .
 Permission is hereby granted to use, copy, modify, and distribute this
 software (or portions thereof) for any purpose, without fee, subject to these
 conditions:
 (1) If any part of the source code for this software is distributed, then this
 README file must be included, with this copyright and no-warranty notice
 unaltered; and any additions, deletions, or changes to the original files
 must be clearly indicated in accompanying documentation.
 (2) If only executable code is distributed, then the accompanying
 documentation must state that "this software is based in part on the work of
 the Independent JPEG Group".
 (3) Permission for use of this software is granted only if the user accepts
 full responsibility for any undesirable consequences; the authors accept
 NO LIABILITY for damages of any kind.
 .
 These conditions apply to any software derived from or based on the IJG code,
 not just to the unmodified library.  If you use our work, you ought to
 acknowledge us.
 .
 Permission is NOT granted for the use of any IJG author's name or company name
 in advertising or publicity relating to this software or products derived from
 it.  This software may be referred to only as "the Independent JPEG Group's
 software".
 .
 We specifically permit and encourage the use of this software as the basis of
 commercial products, provided that all warranty or liability claims are
 assumed by the product vendor.
 .
 ansi2knr.c is included in this distribution by permission of L. Peter Deutsch,
 sole proprietor of its copyright holder, Aladdin Enterprises of Menlo Park, CA.
 ansi2knr.c is NOT covered by the above copyright and conditions, but instead
 by the usual distribution terms of the Free Software Foundation; principally,
 that you must include source code if you redistribute it.  (See the file
 ansi2knr.c for full details.)  However, since ansi2knr.c is not needed as part
 of any program generated from the IJG code, this does not limit you more than
 the foregoing paragraphs do.
 .
 The Unix configuration script "configure" was produced with GNU Autoconf.
 It is copyright by the Free Software Foundation but is freely distributable.
 The same holds for its supporting scripts (config.guess, config.sub,
 ltmain.sh).  Another support script, install-sh, is copyright by X Consortium
 but is also freely distributable.
 .
 The IJG distribution formerly included code to read and write GIF files.
 To avoid entanglement with the Unisys LZW patent, GIF reading support has
 been removed altogether, and the GIF writer has been simplified to produce
 "uncompressed GIFs".  This technique does not use the LZW algorithm; the
 resulting GIF files are larger than usual, but are readable by all standard
 GIF decoders.
 .
 We are required to state that
     "The Graphics Interchange Format(c) is the Copyright property of
     CompuServe Incorporated.  GIF(sm) is a Service Mark property of
     CompuServe Incorporated."
 .
 The complete text can be found in README, supplied with the source.
 .
 libjpeg-turbo is licensed under a non-restrictive, BSD-style license
 (see README.) The TurboJPEG/OSS wrapper (both C and Java versions) and
 associated test programs bear a similar license, which is reproduced below:
 .
 Redistribution and use in source and binary forms, with or without
 modification, are permitted provided that the following conditions are met:
 .
 - Redistributions of source code must retain the above copyright notice,
   this list of conditions and the following disclaimer.
 - Redistributions in binary form must reproduce the above copyright notice,
   this list of conditions and the following disclaimer in the documentation
   and/or other materials provided with the distribution.
 - Neither the name of the libjpeg-turbo Project nor the names of its
   contributors may be used to endorse or promote products derived from this
   software without specific prior written permission.
 .
 THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS",
 AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE
 IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE
 ARE DISCLAIMED.  IN NO EVENT SHALL THE COPYRIGHT HOLDERS OR CONTRIBUTORS BE
 LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR
 CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF
 SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS
 INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN
 CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE)
 ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE
 POSSIBILITY OF SUCH DAMAGE.
 .
 The complete text can be found in README-turbo.txt, supplied with the source.

License: BSD-3-clause
 Redistribution and use in source and binary forms, with or without
 modification, are permitted provided that the following conditions are met:
 .
 - Redistributions of source code must retain the above copyright notice,
   this list of conditions and the following disclaimer.
 - Redistributions in binary form must reproduce the above copyright notice,
   this list of conditions and the following disclaimer in the documentation
   and/or other materials provided with the distribution.
 - Neither the name of the libjpeg-turbo Project nor the names of its
   contributors may be used to endorse or promote products derived from this
   software without specific prior written permission.
 .
 THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS",
 AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE
 IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE
 ARE DISCLAIMED.  IN NO EVENT SHALL THE COPYRIGHT HOLDERS OR CONTRIBUTORS BE
 LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR
 CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF
 SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS
 INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN
 CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE)
 ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE
 POSSIBILITY OF SUCH DAMAGE.

License: Expat
 Permission is hereby granted, free of charge, to any person obtaining
 a copy of this software and associated documentation files (the
 "Software"), to deal in the Software without restriction, including
 without limitation the rights to use, copy, modify, merge, publish,
 distribute, sublicense, and/or sell copies of the Software, and to
 permit persons to whom the Software is furnished to do so, subject to
 the following conditions:
 .
 The above copyright notice and this permission notice shall be
 included in all copies or substantial portions of the Software.
 .
 THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
 EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
 MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND
 NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS
 BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN
 ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN
 CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
 SOFTWARE.

License: NTP
 Permission to use, copy, modify, and distribute this software and its
 documentation for any purpose and without fee is hereby granted, provided
 that the above copyright notice appear in all copies and that both that
 copyright notice and this permission notice appear in supporting
 documentation.  This software is provided "as is" without express or
 implied warranty.

License: Zlib
 This software is provided 'as-is', without any express or implied
 warranty.  In no event will the authors be held liable for any damages
 arising from the use of this software.
 . 
 Permission is granted to anyone to use this software for any purpose,
 including commercial applications, and to alter it and redistribute it
 freely, subject to the following restrictions:
 . 
 1. The origin of this software must not be misrepresented; you must not
    claim that you wrote the original software. If you use this software
    in a product, an acknowledgment in the product documentation would be
     appreciated but is not required.
 2. Altered source versions must be plainly marked as such, and must not be
    misrepresented as being the original software.
 3. This notice may not be removed or altered from any source distribution.
)notice" },
        { "FreeType", "FreeType", "libfreetype6",
          R"notice(Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: FreeType
Upstream-Contact: freetype-devel@nongnu.org
Source: https://freetype.org/download.html
Files-Excluded: docs/reference/assets/javascripts
Comment: The files in this path have been removed because they are minified
         JavaScript files and are incompatible with the DFSG.

Files: *
Copyright: 1996-2022 David Turner, Robert Wilhelm and Werner Lemberg
License: FTL

Files: vms_make.com
Copyright: 1996-2022 David Turner, Robert Wilhelm and Werner Lemberg
           2001, 2002 Francesco Zappa Nardelli
           2010-2019 Joel Klinghed
License: FTL and MIT

Files: builds/amiga/*
Copyright: 2005-2022 Werner Lemberg and Detlef Würkner
License: FTL

Files: builds/amiga/src/base/*
Copyright: 1996-2022 David Turner, Robert Wilhelm, Werner Lemberg and Detlef Würkner
License: FTL

Files: builds/cmake/FindHarfBuzz.cmake
Copyright: 2012 Intel Corporation
           2019 Sony Interactive Entertainment Inc.
License: BSD-3-Clause

Files: builds/mac/ftmac.c
       include/freetype/ftmac.h
       src/base/ftmac.c
Copyright: 1996-2022 Just van Rossum, David Turner, Robert Wilhelm and Werner Lemberg
License: FTL

Files: builds/unix/ax_compare_version.m4
Copyright: 2008 Tim Toolan
License: FSFAP

Files: builds/unix/ax_prog_python_version.m4
Copyright: 2009 Francesco Salvestrini
License: FSFAP

Files: builds/unix/ax_pthread.m4
Copyright: 2008 Steven G. Johnson
           2011 Daniel Richard G.
           2019 Marc Stevens
License: GPL-3+

Files: builds/unix/install-sh
Copyright: 1994 X Consortium
License: MIT

Files: builds/unix/pkg.m4
Copyright: 2004 Scott James Remnant <scott@netsplit.com>
License: GPL-2+

Files: debian/*
Copyright: 1996-2019 Christoph Lameter, Anthony Fok, Steve Langasek, et al.
           2018-2023 Hugh McMaster
License: GPL-2+

Files: docs/DOCGUIDE
       src/sfnt/sfwoff2.c
       src/sfnt/sfwoff2.h
       src/sfnt/woff2tags.c
       src/sfnt/woff2tags.h
Copyright: 2018-2022 Nikhil Ramakrishnan, David Turner, Robert Wilhelm and Werner Lemberg
License: FTL

Files: docs/INSTALL.CROSS
       ft2demos/mac/ftoldmac.c
Copyright: 1996-2022 Suzuki Toshiya, David Turner, Robert Wilhelm and Werner Lemberg
License: FTL

Files: docs/reference/*
Copyright: The FreeType Project
License: FTL

Files: ft2demos/graph/beos/grbeos.cpp
Copyright: 2001-2022 Michael Pfeiffer
License: FTL

Files: ft2demos/graph/graph.h
       ft2demos/graph/grdevice.h
       ft2demos/graph/grobjs.h
       ft2demos/graph/grtypes.h
Copyright: 1999-2022 The FreeType Development Team
License: FTL

Files: ft2demos/graph/grswizzle.c
Copyright: None
License: Public-Domain
         "this filtering code is explicitly placed in the public domain !!"

Files: ft2demos/graph/mac/grmac.c
Copyright: 1999-2022 Just van Rossum, Antoine Leca,
                     David Turner, Robert Wilhelm and Werner Lemberg
License: FTL

Files: ft2demos/graph/win32/grwin32.c
       ft2demos/graph/win32/grwin32.h
       ft2demos/graph/x11/grx11.c
       ft2demos/graph/x11/grx11.h
Copyright: 1999-2022 Antoine Leca, David Turner, Robert Wilhelm and Werner Lemberg
License: FTL

Files: ft2demos/mac/getargv.c
Copyright: 1991-2022 Stichting Mathematisch Centrum
License: MIT

Files: ft2demos/src/ftinspect/ftinspect.cpp
       ft2demos/src/ftinspect/maingui.cpp
       ft2demos/src/ftinspect/maingui.hpp
       ft2demos/src/ftinspect/engine/*
       ft2demos/src/ftinspect/rendering/*
       ft2demos/src/ftinspect/widgets/*
       src/tools/update-copyright-year
Copyright: 2015-2022 Werner Lemberg
License: FTL

Files: ft2demos/src/ftsdf.c
Copyright: 2021-2022 David Turner, Robert Wilhelm, Werner Lemberg and Anuj Verma
License: FTL

Files: ft2demos/src/md5.c
       ft2demos/src/md5.h
Copyright: None
License: Public-Domain
         "No copyright is claimed, and the software is hereby placed in the public domain."

Files: ft2demos/src/mlgetopt.c
       ft2demos/src/mlgetopt.h
Copyright: None
License: Public-Domain
         "This code is hereby expressly placed in the public domain."

Files: ft2demos/src/rsvg-port.c
       ft2demos/src/rsvg-port.h
Copyright: 2022 David Turner, Robert Wilhelm, Werner Lemberg and Moazin Khatti
License: FTL

Files: ft2docs/docs/tutorial/example2.cpp
       ft2docs/docs/tutorial/example3.cpp
       ft2docs/docs/tutorial/example4.cpp
Copyright: None
License: Public-Domain
         "Public domain."

Files: ft2docs/docs/tutorial/example5.cpp
Copyright: 2016-2018 Static Jobs LLC
License: MIT

Files: include/freetype/ftbzip2.h
       src/bzip2/*
Copyright: 2010-2022 Joel Klinghed
License: FTL

Files: include/freetype/ftcid.h
       include/freetype/internal/services/svcid.h
       src/base/ftcid.c
Copyright: 2007-2022 Derek Clegg and Michael Toftdal
License: FTL

Files: include/freetype/ftgxval.h
       include/freetype/internal/services/svgxval.h
       include/freetype/internal/services/svttcmap.h
       src/base/ftgxval.c
Copyright: 2003-2022 Masatake Yamato, Red Hat K.K.,
                     David Turner, Robert Wilhelm and Werner Lemberg
License: FTL

Files: include/freetype/internal/fthash.h
       src/base/fthash.c
Copyright: 2000 Computing Research Labs, New Mexico State University
           2001-2015 Francesco Zappa Nardelli
License: MIT

Files: include/freetype/internal/ftrfork.h
       src/base/ftrfork.c
Copyright: 2004-2022 Masatake Yamato, Redhat K.K.
License: FTL

Files: include/freetype/internal/svginterface.h
       include/freetype/otsvg.h
       src/sfnt/ttsvg.c
       src/sfnt/ttsvg.h
       src/svg/ftsvg.c
       src/svg/ftsvg.h
       src/svg/module.mk
       src/svg/rules.mk
       src/svg/svg.c
       src/svg/svgtypes.h
Copyright: 2022 David Turner, Robert Wilhelm, Werner Lemberg and Moazin Khatti
License: FTL

Files: src/sfnt/ttcmapc.h
Copyright: 2009-2022 Oran Agra and Mickey Gabel
License: FTL

Files: ft2demos/graph/gblender.h
       include/freetype/internal/services/svttglyf.h
       src/base/ftpatent.c
       src/lzw/ftzopen.c
       src/lzw/ftzopen.h
Copyright: 2002-2022 David Turner
License: FTL

Files: include/dlg/*
       src/dlg/dlg.c
Copyright: 2019 nyorain
License: BSL-1.0

Files: src/autofit/afindic.c
       src/autofit/afindic.h
Copyright: 2007-2022 Rahul Bhalerao
License: FTL

Files: src/base/ftbase.h
Copyright: 2008-2022 David Turner, Robert Wilhelm, Werner Lemberg and Suzuki Toshiya
License: FTL

Files: src/base/fterrors.c
Copyright: 2018-2022 Armin Hasitzka, David Turner, Robert Wilhelm and Werner Lemberg
License: FTL

Files: src/base/md5.c
       src/base/md5.h
Copyright: None
License: Public-Domain
         "No copyright is claimed, and the software is hereby placed in the public domain."

Files: src/bdf/bdf.c
       src/bdf/bdfdrivr.c src/bdf/bdfdrivr.h
       src/bdf/bdferror.h
       src/bdf/module.mk
       src/bdf/README
       src/bdf/rules.mk
       src/pcf/module.mk
       src/pcf/pcf.c src/pcf/pcf.h
       src/pcf/pcfdrivr.c src/pcf/pcfdrivr.h
       src/pcf/pcfread.c src/pcf/pcfread.h
       src/pcf/pcfutil.h
       src/pcf/README
       src/pcf/rules.mk
Copyright: 2000-2014 Francesco Zappa Nardelli
License: MIT

Files: src/bdf/bdf.h
       src/bdf/bdflib.c
Copyright: 2000 Computing Research Labs, New Mexico State University
           2001-2014 Francesco Zappa Nardelli
License: MIT

Files: src/gxvalid/*
Copyright: 2004-2022 Suzuki Toshiya, Masatake Yamato, Red Hat K.K.,
                     David Turner, Robert Wilhelm and Werner Lemberg
License: FTL

Files: src/gxvalid/gxvfgen.c
Copyright: 2004-2022 Masatake Yamato, Redhat K.K.
License: FTL

Files: src/gzip/adler32.c
       src/gzip/crc32.c
       src/gzip/gzguts.h
       src/gzip/infback.c
       src/gzip/inffast.c
       src/gzip/inffast.h
       src/gzip/inflate.c
       src/gzip/inflate.h
       src/gzip/inftrees.c
       src/gzip/inftrees.h
Copyright: 1995-2022 Mark Adler
License: Zlib

Files: src/gzip/ftzconf.h
       src/gzip/zlib.h
       src/gzip/zutil.h
Copyright: 1995-2022 Jean-loup Gailly and Mark Adler
License: Zlib

Files: src/gzip/zutil.c
Copyright: 1995-2017 Jean-loup Gailly
License: Zlib

Files: src/lzw/ftlzw.c
       src/lzw/rules.mk
Copyright: 2004-2022 Albert Chin-A-Young
License: FTL

Files: src/pcf/pcfutil.c
Copyright: 1990, 1994, 1998 The Open Group
License: OpenGroup-BSD-like

Files: src/psaux/psarrst.c
       src/psaux/psarrst.h
       src/psaux/psblues.c
       src/psaux/psblues.h
       src/psaux/pserror.c
       src/psaux/pserror.h
       src/psaux/psfixed.h
       src/psaux/psfont.c
       src/psaux/psfont.h
       src/psaux/psft.c
       src/psaux/psft.h
       src/psaux/psglue.h
       src/psaux/pshints.c
       src/psaux/pshints.h
       src/psaux/psintrp.c
       src/psaux/psintrp.h
       src/psaux/psread.c
       src/psaux/psread.h
       src/psaux/psstack.c
       src/psaux/psstack.h
       src/psaux/pstypes.h
Copyright: 2006-2014 Adobe Systems Incorporated
License: FTL

Files: src/sfnt/pngshim.c
       src/sfnt/pngshim.h
Copyright: 2013-2022 Google, Inc.
License: FTL

Files: src/sfnt/ttcolr.c
Copyright: 2018-2022 David Turner, Robert Wilhelm, Dominik Röttsches and Werner Lemberg
License: FTL

Files: src/sfnt/ttsbit.c
Copyright: 2005-2022 David Turner, Robert Wilhelm and Werner Lemberg
           2013 Google, Inc.
License: FTL

Files: src/tools/apinames.c
       src/tools/chktrcmp.py
Copyright: None
License: Public-Domain
         "This code is explicitly placed into the public domain."

Files: src/tools/ftrandom/ftrandom.c
Copyright: 2005, 2007, 2008, 2013 George Williams
License: BSD-3-Clause

Files: src/truetype/ttgxvar.c
       src/truetype/ttgxvar.h
Copyright: 2004-2022 David Turner, Robert Wilhelm, Werner Lemberg and George Williams
License: FTL

Files: src/type42/t42drivr.c
       src/type42/t42drivr.h
       src/type42/t42objs.c
       src/type42/t42objs.h
       src/type42/t42parse.c
       src/type42/t42parse.h
       src/type42/t42types.h
Copyright: 2002-2022 Roberto Alameda
License: FTL

Files: src/winfonts/winfnt.c
Copyright: 1996-2022 David Turner, Robert Wilhelm and Werner Lemberg
           2003 Huw D M Davies for Codeweavers
           2007 Dmitry Timoshkov for Codeweavers
License: FTL

Files: src/winfonts/winfnt.h
Copyright: 1996-2022 David Turner, Robert Wilhelm and Werner Lemberg
           2007 Dmitry Timoshkov for Codeweavers
License: FTL

License: BSD-3-Clause
  Redistribution and use in source and binary forms, with or without
  modification, are permitted provided that the following conditions are met:
 .
  1. Redistributions of source code must retain the above copyright notice,
     this list of conditions and the following disclaimer.
 .
  2. Redistributions in binary form must reproduce the above copyright notice,
     this list of conditions and the following disclaimer in the documentation
     and/or other materials provided with the distribution.
 .
  3. Neither the name of the copyright holder nor the names of its contributors
     may be used to endorse or promote products derived from this software
     without specific prior written permission.
 .
  THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS"
  AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE
  IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE
  ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDER OR CONTRIBUTORS BE
  LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR
  CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF
  SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS
  INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN
  CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE)
  ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF
  THE POSSIBILITY OF SUCH DAMAGE.

License: BSL-1.0
  Permission is hereby granted, free of charge, to any person or organization
  obtaining a copy of the software and accompanying documentation covered by
  this license (the "Software") to use, reproduce, display, distribute,
  execute, and transmit the Software, and to prepare derivative works of the
  Software, and to permit third-parties to whom the Software is furnished to
  do so, all subject to the following:
 .
  The copyright notices in the Software and this entire statement, including
  the above license grant, this restriction and the following disclaimer,
  must be included in all copies of the Software, in whole or in part, and
  all derivative works of the Software, unless such copies or derivative
  works are solely in the form of machine-executable object code generated by
  a source language processor.
 .
  THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
  IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
  FITNESS FOR A PARTICULAR PURPOSE, TITLE AND NON-INFRINGEMENT. IN NO EVENT
  SHALL THE COPYRIGHT HOLDERS OR ANYONE DISTRIBUTING THE SOFTWARE BE LIABLE
  FOR ANY DAMAGES OR OTHER LIABILITY, WHETHER IN CONTRACT, TORT OR OTHERWISE,
  ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER
  DEALINGS IN THE SOFTWARE.

License: FSFAP
  Copying and distribution of this file, with or without modification,
  are permitted in any medium without royalty provided the copyright
  notice and this notice are preserved. This file is offered as-is,
  without any warranty.

License: FTL
                    The FreeType Project LICENSE
                    ----------------------------
 .
                            2006-Jan-27
 .
                    Copyright 1996-2002, 2006 by
          David Turner, Robert Wilhelm, and Werner Lemberg
 .
 .
 .
 Introduction
 ============
 .
  The FreeType  Project is distributed in  several archive packages;
  some of them may contain, in addition to the FreeType font engine,
  various tools and  contributions which rely on, or  relate to, the
  FreeType Project.
 .
  This  license applies  to all  files found  in such  packages, and
  which do not  fall under their own explicit  license.  The license
  affects  thus  the  FreeType   font  engine,  the  test  programs,
  documentation and makefiles, at the very least.
 .
  This  license   was  inspired  by  the  BSD,   Artistic,  and  IJG
  (Independent JPEG  Group) licenses, which  all encourage inclusion
  and  use of  free  software in  commercial  and freeware  products
  alike.  As a consequence, its main points are that:
 .
    o We don't promise that this software works. However, we will be
      interested in any kind of bug reports. (`as is' distribution)
 .
    o You can  use this software for whatever you  want, in parts or
      full form, without having to pay us. (`royalty-free' usage)
 .
    o You may not pretend that  you wrote this software.  If you use
      it, or  only parts of it,  in a program,  you must acknowledge
      somewhere  in  your  documentation  that  you  have  used  the
      FreeType code. (`credits')
 .
  We  specifically  permit  and  encourage  the  inclusion  of  this
  software, with  or without modifications,  in commercial products.
  We  disclaim  all warranties  covering  The  FreeType Project  and
  assume no liability related to The FreeType Project.
 .
 .
  Finally,  many  people  asked  us  for  a  preferred  form  for  a
  credit/disclaimer to use in compliance with this license.  We thus
  encourage you to use the following text:
 .
   """
    Portions of this software are copyright © <year> The FreeType
    Project (www.freetype.org).  All rights reserved.
   """
 .
  Please replace <year> with the value from the FreeType version you
  actually use.
 .
 .
 Legal Terms
 ===========
 .
  0. Definitions
  --------------
 .
  Throughout this license,  the terms `package', `FreeType Project',
  and  `FreeType  archive' refer  to  the  set  of files  originally
  distributed  by the  authors  (David Turner,  Robert Wilhelm,  and
  Werner Lemberg) as the `FreeType Project', be they named as alpha,
  beta or final release.
 .
  `You' refers to  the licensee, or person using  the project, where
  `using' is a generic term including compiling the project's source
  code as  well as linking it  to form a  `program' or `executable'.
  This  program is  referred to  as  `a program  using the  FreeType
  engine'.
 .
  This  license applies  to all  files distributed  in  the original
  FreeType  Project,   including  all  source   code,  binaries  and
  documentation,  unless  otherwise  stated   in  the  file  in  its
  original, unmodified form as  distributed in the original archive.
  If you are  unsure whether or not a particular  file is covered by
  this license, you must contact us to verify this.
 .
  The FreeType  Project is copyright (C) 1996-2000  by David Turner,
  Robert Wilhelm, and Werner Lemberg.  All rights reserved except as
  specified below.
 .
  1. No Warranty
  --------------
 .
  THE FREETYPE PROJECT  IS PROVIDED `AS IS' WITHOUT  WARRANTY OF ANY
  KIND, EITHER  EXPRESS OR IMPLIED,  INCLUDING, BUT NOT  LIMITED TO,
  WARRANTIES  OF  MERCHANTABILITY   AND  FITNESS  FOR  A  PARTICULAR
  PURPOSE.  IN NO EVENT WILL ANY OF THE AUTHORS OR COPYRIGHT HOLDERS
  BE LIABLE  FOR ANY DAMAGES CAUSED  BY THE USE OR  THE INABILITY TO
  USE, OF THE FREETYPE PROJECT.
 .
  2. Redistribution
  -----------------
 .
  This  license  grants  a  worldwide, royalty-free,  perpetual  and
  irrevocable right  and license to use,  execute, perform, compile,
  display,  copy,   create  derivative  works   of,  distribute  and
  sublicense the  FreeType Project (in  both source and  object code
  forms)  and  derivative works  thereof  for  any  purpose; and  to
  authorize others  to exercise  some or all  of the  rights granted
  herein, subject to the following conditions:
 .
    o Redistribution of  source code  must retain this  license file
      (`FTL.TXT') unaltered; any  additions, deletions or changes to
      the original  files must be clearly  indicated in accompanying
      documentation.   The  copyright   notices  of  the  unaltered,
      original  files must  be  preserved in  all  copies of  source
      files.
 .
    o Redistribution in binary form must provide a  disclaimer  that
      states  that  the software is based in part of the work of the
      FreeType Team,  in  the  distribution  documentation.  We also
      encourage you to put an URL to the FreeType web page  in  your
      documentation, though this isn't mandatory.
 .
  These conditions  apply to any  software derived from or  based on
  the FreeType Project,  not just the unmodified files.   If you use
  our work, you  must acknowledge us.  However, no  fee need be paid
  to us.
 .
  3. Advertising
  --------------
 .
  Neither the  FreeType authors and  contributors nor you  shall use
  the name of the  other for commercial, advertising, or promotional
  purposes without specific prior written permission.
 .
  We suggest,  but do not require, that  you use one or  more of the
  following phrases to refer  to this software in your documentation
  or advertising  materials: `FreeType Project',  `FreeType Engine',
  `FreeType library', or `FreeType Distribution'.
 .
  As  you have  not signed  this license,  you are  not  required to
  accept  it.   However,  as  the FreeType  Project  is  copyrighted
  material, only  this license, or  another one contracted  with the
  authors, grants you  the right to use, distribute,  and modify it.
  Therefore,  by  using,  distributing,  or modifying  the  FreeType
  Project, you indicate that you understand and accept all the terms
  of this license.
 .
  4. Contacts
  -----------
 .
  There are two mailing lists related to FreeType:
 .
    o freetype@nongnu.org
 .
      Discusses general use and applications of FreeType, as well as
      future and  wanted additions to the  library and distribution.
      If  you are looking  for support,  start in  this list  if you
      haven't found anything to help you in the documentation.
 .
    o freetype-devel@nongnu.org
 .
      Discusses bugs,  as well  as engine internals,  design issues,
      specific licenses, porting, etc.
 .
  Our home page can be found at
 .
    https://www.freetype.org
 .
 .

License: GPL-2+
  This program is free software; you can redistribute it and/or modify
  it under the terms of the GNU General Public License as published by
  the Free Software Foundation; either version 2 of the License, or
  (at your option) any later version.
 .
  This program is distributed in the hope that it will be useful,
  but WITHOUT ANY WARRANTY; without even the implied warranty of
  MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the
  GNU General Public License for more details.
 .
  You should have received a copy of the GNU General Public License
  along with this program;  if not, write to the Free Software
  Foundation, Inc., 51 Franklin St, Fifth Floor, Boston,
  MA 02110-1301, USA.
 .
  On Debian GNU/Linux systems, the complete text of the GNU General
  Public License version 2 can be found in
  `/usr/share/common-licenses/GPL-2'.

License: GPL-3+
  This program is free software: you can redistribute it and/or modify
  it under the terms of the GNU General Public License as published by
  the Free Software Foundation, either version 3 of the License, or
  (at your option) any later version.
 .
  This program is distributed in the hope that it will be useful,
  but WITHOUT ANY WARRANTY; without even the implied warranty of
  MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the
  GNU General Public License for more details.
 .
  You should have received a copy of the GNU General Public License
  along with this program.  If not, see <http://www.gnu.org/licenses/>.
 .
  On Debian GNU/Linux systems, the complete text of the GNU General
  Public License version 3 can be found in
  `/usr/share/common-licenses/GPL-3'.

License: MIT
  Permission is hereby granted, free of charge, to any person obtaining a copy
  of this software and associated documentation files (the "Software"), to deal
  in the Software without restriction, including without limitation the rights
  to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
  copies of the Software, and to permit persons to whom the Software is
  furnished to do so, subject to the following conditions:
 .
  The above copyright notice and this permission notice shall be included in
  all copies or substantial portions of the Software.
 .
  THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
  IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
  FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
  AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
  LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
  OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
  SOFTWARE.

License: OpenGroup-BSD-like
  Permission to use, copy, modify, distribute, and sell this software and its
  documentation for any purpose is hereby granted without fee, provided that
  the above copyright notice appear in all copies and that both that
  copyright notice and this permission notice appear in supporting
  documentation.
 .
  The above copyright notice and this permission notice shall be included in
  all copies or substantial portions of the Software.
 .
  THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
  IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
  FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.  IN NO EVENT SHALL THE
  OPEN GROUP BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN
  AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN
  CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
 .
  Except as contained in this notice, the name of The Open Group shall not be
  used in advertising or otherwise to promote the sale, use or other dealings
  in this Software without prior written authorization from The Open Group.

License: Zlib
  This software is provided 'as-is', without any express or implied
  warranty.  In no event will the authors be held liable for any damages
  arising from the use of this software.
 .
  Permission is granted to anyone to use this software for any purpose,
  including commercial applications, and to alter it and redistribute it
  freely, subject to the following restrictions:
 .
  1. The origin of this software must not be misrepresented; you must not
     claim that you wrote the original software. If you use this software
     in a product, an acknowledgment in the product documentation would be
     appreciated but is not required.
  2. Altered source versions must be plainly marked as such, and must not be
     misrepresented as being the original software.
  3. This notice may not be removed or altered from any source distribution.
)notice" },
        { "libcurl", "libcurl", "libcurl4",
          R"notice(Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: curl
Source: https://curl.se/

Files: *
Copyright: 1997-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: debian/*
Copyright: 1999, Leon Breedt <ljb@debian.org>
 2005, Luk Claes <luk@debian.org>
 2005, LaMont Jones <lamont@ubuntu.com>
 2004-2005, Matthias Klose <doko@debian.org>
 2005-2006, Martin Pitt <martin.pitt@ubuntu.com>
 2008, Andreas Schuldei <andreas@debian.org>
 2000-2010, Domenico Andreoli <cavok@debian.org>
 1999-2010, Domenico Andreoli <cavok@debian.org>
 2010-2011, Ramakrishnan Muthukrishnan <rkrishnan@debian.org>
 2007, 2011, 2018, Steve Langasek <vorlon@debian.org>
 2011-2020, Alessandro Ghedini <ghedo@debian.org>
 2021, Bruno Kleinert <fuddl@debian.org>
 2021, Jeremy Bicha <jbicha@debian.org>
 2014-2011, Helmut Grohne <helmutg@debian.org>
 2022, Paul Gevers <elbrus@debian.org>
 2013, 2022, Salvatore Bonaccorso <carnil@debian.org>
 2022, Sergio Durigan Junior <sergiodj@debian.org>
 2021-2022, Samuel Henrique <samueloph@debian.org>
 2023 John Scott <jscott@posteo.net>
License: curl

Files: debian/tests/LDAP-bindata.c
Copyright: 2019 Ryan Tandy <ryan@nardis.ca>
 2023 John Scott <jscott@posteo.net>
License: OLDAP-2.8

Files: packages/vms/backup_gnv_curl_src.com
 packages/vms/build_curl-config_script.com
 packages/vms/build_gnv_curl.com
 packages/vms/build_gnv_curl_pcsi_desc.com
 packages/vms/build_gnv_curl_pcsi_text.com
 packages/vms/build_gnv_curl_release_notes.com
 packages/vms/build_libcurl_pc.com
 packages/vms/clean_gnv_curl.com
 packages/vms/config_h.com
 packages/vms/curl_gnv_build_steps.txt
 packages/vms/curl_startup.com
 packages/vms/generate_config_vms_h_curl.com
 packages/vms/generate_vax_transfer.com
 packages/vms/gnv_conftest.c_first
 packages/vms/gnv_curl_configure.sh
 packages/vms/gnv_libcurl_symbols.opt
 packages/vms/gnv_link_curl.com
 packages/vms/make_gnv_curl_install.sh
 packages/vms/make_pcsi_curl_kit_name.com
 packages/vms/pcsi_gnv_curl_file_list.txt
 packages/vms/pcsi_product_gnv_curl.com
 packages/vms/report_openssl_version.c
 packages/vms/setup_gnv_curl_build.com
 packages/vms/stage_curl_install.com
 packages/vms/vms_eco_level.h
Copyright: 2009-2022, John Malmberg
License: ISC

Files: lib/curl_des.c
 lib/curl_des.h
 lib/system_win32.c
 lib/system_win32.h
 lib/vauth/krb5_sspi.c
 lib/vauth/vauth.c
 lib/vauth/vauth.h
 lib/version_win32.c
 lib/version_win32.h
 projects/build-openssl.bat
 projects/checksrc.bat
 projects/generate.bat
 tests/libtest/lib1520.c
Copyright: 2012-2022, Steve Holme, <steve_holme@hotmail.com>
License: curl

Files: m4/xc-am-iface.m4
 m4/xc-cc-check.m4
 m4/xc-lt-iface.m4
 m4/xc-translit.m4
 m4/xc-val-flgs.m4
 m4/zz40-xc-ovr.m4
 m4/zz50-xc-ovr.m4
 m4/zz60-xc-ovr.m4
Copyright: 2011-2022, Daniel Stenberg <daniel@haxx.se>
License: ISC

Files: compile
 depcomp
 missing
 test-driver
Copyright: 1996-2021, Free Software Foundation, Inc.
License: GPL-2+ with Autoconf-data exception

Files: lib/vtls/mbedtls.c
 lib/vtls/mbedtls.h
 lib/vtls/mbedtls_threadlock.c
 lib/vtls/mbedtls_threadlock.h
Copyright: 2010-2011, Hoi-Ho Chan, <hoiho.chan@gmail.com>
  2012-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: tests/libtest/lib1506.c
 tests/libtest/lib1508.c
 tests/libtest/lib1510.c
 tests/libtest/lib1512.c
Copyright: 2013-2022, Linus Nielsen Feltzing <linus@haxx.se>
License: curl

Files: config.guess
 config.sub
Copyright: 1992-2022, Free Software Foundation, Inc.
License: GPL-3+ with Autoconf-data exception

Files: lib/inet_ntop.c
 lib/inet_pton.c
Copyright: 1996-2022, Internet Software Consortium.
License: ISC

Files: tests/certs/scripts/genroot.sh
 tests/certs/scripts/genserv.sh
Copyright: 2000-2020, EdelWeb for EdelKey and OpenEvidence
License: curl

Files: lib/smb.c
 lib/smb.h
Copyright: 2014, 2018, Bill Nagel <wnagel@tycoint.com>, Exacq Technologies
  2018-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: lib/curl_sha256.h
 lib/sha256.c
Copyright: 2017, Florin Petriuc, <petriuc.florin@gmail.com>
  2018-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: lib/conncache.c
 lib/conncache.h
Copyright: 2012-2016, Linus Nielsen Feltzing, <linus@haxx.se>
  2012-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: tests/appveyor.pm
 tests/azure.pm
Copyright: 2020-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
  2020-2022, Marc Hoersken, <info@marc-hoersken.de>
License: curl

Files: lib/vtls/schannel.c
 lib/vtls/schannel_verify.c
Copyright: 2012, Mark Salisbury, <mark.salisbury@hp.com>
  2012-2016, Marc Hoersken, <info@marc-hoersken.de>
  2012-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: lib/socks_gssapi.c
 lib/socks_sspi.c
Copyright: 2011-2012, Markus Moeller, <markus_moeller@compuserve.com>
  2012-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: lib/vtls/sectransp.c
 lib/vtls/sectransp.h
Copyright: 2012-2017, Nick Zitzmann, <nickzman@gmail.com>.
  2012-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: lib/vauth/digest_sspi.c
 lib/vauth/krb5_gssapi.c
Copyright: 2014-2019, Steve Holme, <steve_holme@hotmail.com>.
  2015-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: lib/vtls/rustls.c
 lib/vtls/rustls.h
Copyright: 2020-2022, Jacob Hoffman-Andrews,
License: curl

Files: tests/libtest/lib1908.c
 tests/libtest/lib1910.c
Copyright: 2013-2022, Linus Nielsen Feltzing, <linus@haxx.se>
License: curl

Files: docs/libcurl/opts/CURLOPT_PREREQDATA.3
 docs/libcurl/opts/CURLOPT_PREREQFUNCTION.3
Copyright: 2022, Max Dymond, <max.dymond@microsoft.com>, et al.
License: curl

Files: lib/vtls/bearssl.c
 lib/vtls/bearssl.h
Copyright: 2019-2022, Michael Forney, <mforney@mforney.org>
License: curl

Files: tests/libtest/lib1526.c
 tests/libtest/lib1527.c
Copyright: 1998-2022, Vijay Panghal, <vpanghal@maginatics.com>, et al.
License: curl

Files: m4/libtool.m4
 ltmain.sh
Copyright: 1996-2022, Free Software Foundation, Inc.
License: GPL-2+ with Libtool exception

Files: lib/krb5.c
Copyright: 1995-1999, Kungliga Tekniska Högskolan
  2004-2022, Daniel Stenberg
License: BSD-3-clause

Files: tests/server/tftpd.c
Copyright: 1983, Regents of the University of California.
  2005-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: BSD-4-Clause-UC

Files: aclocal.m4
 m4/ltsugar.m4
 m4/ltversion.m4
 m4/ltoptions.m4
 m4/lt~obsolete.m4
Copyright: 1996-2022, Free Software Foundation, Inc.
License: FSFULLR

Files: install-sh
Copyright: 1994, X Consortium
License: X11

Files: lib/mqtt.h
Copyright: 2019-2022, Björn Stenberg, <bjorn@haxx.se>
License: curl

Files: lib/mqtt.c
Copyright: 2019, Björn Stenberg, <bjorn@haxx.se>
  2020-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: lib/curl_rtmp.c
Copyright: 2012, Howard Chu, <hyc@highlandsun.com>
  2012-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: lib/openldap.c
Copyright: 2010, Howard Chu, <hyc@openldap.org>
  2011-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: tests/server/fake_ntlm.c
Copyright: 2010, Mandy Wu, <mandy.wu@intel.com>
  2011-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: lib/vtls/schannel.h
Copyright: 2012, Marc Hoersken, <info@marc-hoersken.de>, et al.
  2012-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: tests/libtest/lib1525.c
Copyright: 1998, Vijay Panghal, <vpanghal@maginatics.com>, et al.
  1998-2022, Daniel Stenberg, <daniel@haxx.se>, et al.
License: curl

Files: docs/libcurl/libcurl.m4
Copyright: 2006-2022, David Shaw <dshaw@jabberwocky.com>
License: curl

Files: tests/pathhelp.pm
Copyright: 2016-2022, Evgeny Grin (Karlson2k), <k2k@narod.ru>.
License: curl

Files: lib/curl_rtmp.h
Copyright: 2010-2022, Howard Chu, <hyc@highlandsun.com>
License: curl

Files: projects/build-wolfssl.bat
Copyright: 2012-2020, Steve Holme, <steve_holme@hotmail.com>.
  2015-2022, Jay Satiro, <raysatiro@yahoo.com>.
License: curl

Files: docs/examples/crawler.c
Copyright: 2018-2022, Jeroen Ooms <jeroenooms@gmail.com>
License: curl

Files: tests/libtest/libprereq.c
Copyright: 2021-2022, Max Dymond, <max.dymond@microsoft.com>
License: curl

Files: tests/libtest/lib3010.c
Copyright: 2020-2022, Nicolas Sterchele, <nicolas@sterchelen.net>
License: curl

Files: lib/vssh/libssh.c
Copyright: 2017-2022, Red Hat, Inc.
License: curl

Files: lib/vauth/gsasl.c
Copyright: 2020-2022, Simon Josefsson, <simon@josefsson.org>, et al.
License: curl

License: curl
 All rights reserved.
 .
 Permission to use, copy, modify, and distribute this software for any purpose
 with or without fee is hereby granted, provided that the above copyright
 notice and this permission notice appear in all copies.
 .
 THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
 IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
 FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT OF THIRD PARTY RIGHTS. IN
 NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM,
 DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR
 OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE
 OR OTHER DEALINGS IN THE SOFTWARE.
 .
 Except as contained in this notice, the name of a copyright holder shall not
 be used in advertising or otherwise to promote the sale, use or other dealings
 in this Software without prior written authorization of the copyright holder.

License: BSD-3-Clause
 Redistribution and use in source and binary forms, with or without
 modification, are permitted provided that the following conditions
 are met:
 .
 1. Redistributions of source code must retain the above copyright
    notice, this list of conditions and the following disclaimer.
 .
 2. Redistributions in binary form must reproduce the above copyright
    notice, this list of conditions and the following disclaimer in the
    documentation and/or other materials provided with the distribution.
 .
 3. Neither the name of the Institute nor the names of its contributors
    may be used to endorse or promote products derived from this software
    without specific prior written permission.
 .
 THIS SOFTWARE IS PROVIDED BY THE INSTITUTE AND CONTRIBUTORS ``AS IS'' AND
 ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE
 IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE
 ARE DISCLAIMED.  IN NO EVENT SHALL THE INSTITUTE OR CONTRIBUTORS BE LIABLE
 FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL
 DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS
 OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION)
 HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT
 LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY
 OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF
 SUCH DAMAGE.

License: BSD-4-Clause-UC
 Redistribution and use in source and binary forms, with or without
 modification, are permitted provided that the following conditions
 are met:
 1. Redistributions of source code must retain the above copyright
    notice, this list of conditions and the following disclaimer.
 2. Redistributions in binary form must reproduce the above copyright
    notice, this list of conditions and the following disclaimer in the
    documentation and/or other materials provided with the distribution.
 3. All advertising materials mentioning features or use of this software
    must display the following acknowledgement:
      This product includes software developed by the University of
      California, Berkeley and its contributors.
 4. Neither the name of the University nor the names of its contributors
    may be used to endorse or promote products derived from this software
    without specific prior written permission.
 .
 THIS SOFTWARE IS PROVIDED BY THE REGENTS AND CONTRIBUTORS ``AS IS'' AND
 ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE
 IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE
 ARE DISCLAIMED.  IN NO EVENT SHALL THE REGENTS OR CONTRIBUTORS BE LIABLE
 FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL
 DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS
 OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION)
 HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT
 LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY
 OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF
 SUCH DAMAGE.
Comment: Clause 3 has been deleted:
 July 22, 1999
 .
 To All Licensees, Distributors of Any Version of BSD:
 .
 As you know, certain of the Berkeley Software Distribution ("BSD") source
 code files require that further distributions of products containing all or
 portions of the software, acknowledge within their advertising materials
 that such products contain software developed by UC Berkeley and its
 contributors.
 .
 Specifically, the provision reads:
 .
 "     * 3. All advertising materials mentioning features or use of this software
       *    must display the following acknowledgement:
       *    This product includes software developed by the University of
       *    California, Berkeley and its contributors."
 .
 Effective immediately, licensees and distributors are no longer required to
 include the acknowledgement within advertising materials.  Accordingly, the
 foregoing paragraph of those BSD Unix files containing it is hereby deleted
 in its entirety.
 .
 William Hoskins
 Director, Office of Technology Licensing
 University of California, Berkeley

License: ISC
 Permission to use, copy, modify, and/or distribute this software for any
 purpose with or without fee is hereby granted, provided that the above
 copyright notice and this permission notice appear in all copies.
 .
 THE SOFTWARE IS PROVIDED "AS IS" AND THE AUTHOR DISCLAIMS ALL WARRANTIES
 WITH REGARD TO THIS SOFTWARE INCLUDING ALL IMPLIED WARRANTIES OF
 MERCHANTABILITY AND FITNESS. IN NO EVENT SHALL THE AUTHOR BE LIABLE FOR
 ANY SPECIAL, DIRECT, INDIRECT, OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES
 WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN
 ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF
 OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.

License: GPL-2+ with Autoconf-data exception
 This program is free software; you can redistribute it and/or modify
 it under the terms of the GNU General Public License as published by
 the Free Software Foundation; either version 2, or (at your option)
 any later version.
 .
 This program is distributed in the hope that it will be useful,
 but WITHOUT ANY WARRANTY; without even the implied warranty of
 MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the
 GNU General Public License for more details.
 .
 You should have received a copy of the GNU General Public License
 along with this program.  If not, see <https://www.gnu.org/licenses/>.
 As a special exception to the GNU General Public License, if you
 distribute this file as part of a program that contains a
 configuration script generated by Autoconf, you may include it under
 the same distribution terms that you use for the rest of that program.

License: X11
 Permission is hereby granted, free of charge, to any person obtaining a copy
 of this software and associated documentation files (the "Software"), to
 deal in the Software without restriction, including without limitation the
 rights to use, copy, modify, merge, publish, distribute, sublicense, and/or
 sell copies of the Software, and to permit persons to whom the Software is
 furnished to do so, subject to the following conditions:
 .
 The above copyright notice and this permission notice shall be included in
 all copies or substantial portions of the Software.
 .
 THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
 IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
 FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.  IN NO EVENT SHALL THE
 X CONSORTIUM BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN
 AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNEC-
 TION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
 .
 Except as contained in this notice, the name of the X Consortium shall not
 be used in advertising or otherwise to promote the sale, use or other deal-
 ings in this Software without prior written authorization from the X Consor-
 tium.

License: GPL-2+ with Libtool exception
 GNU Libtool is free software; you can redistribute it and/or modify
 it under the terms of the GNU General Public License as published by
 the Free Software Foundation; either version 2 of the License, or
 (at your option) any later version.
 .
 As a special exception to the GNU General Public License,
 if you distribute this file as part of a program or library that
 is built using GNU Libtool, you may include this file under the
 same distribution terms that you use for the rest of that program.
 .
 GNU Libtool is distributed in the hope that it will be useful, but
 WITHOUT ANY WARRANTY; without even the implied warranty of
 MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the GNU
 General Public License for more details.
 .
 You should have received a copy of the GNU General Public License
 along with GNU Libtool; see the file COPYING.  If not, a copy
 can be downloaded from http://www.gnu.org/licenses/gpl.html,
 or obtained by writing to the Free Software Foundation, Inc.,
 51 Franklin Street, Fifth Floor, Boston, MA 02110-1301, USA.
 .
 On Debian systems, the full text of the GNU General Public
 License version 2 can be found in the file
 `/usr/share/common-licenses/GPL-2'.

License: GPL-3+ with Autoconf-data exception
 This program is free software: you can redistribute it and/or modify it
 under the terms of the GNU General Public License as published by the
 Free Software Foundation, either version 3 of the License, or (at your
 option) any later version.
 .
 This program is distributed in the hope that it will be useful, but
 WITHOUT ANY WARRANTY; without even the implied warranty of
 MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU General
 Public License for more details.
 .
 You should have received a copy of the GNU General Public License along
 with this program. If not, see <https://www.gnu.org/licenses/>.
 .
 As a special exception, the respective Autoconf Macro's copyright owner
 gives unlimited permission to copy, distribute and modify the configure
 scripts that are the output of Autoconf when processing the Macro. You
 need not follow the terms of the GNU General Public License when using
 or distributing such scripts, even though portions of the text of the
 Macro appear in them. The GNU General Public License (GPL) does govern
 all other use of the material that constitutes the Autoconf Macro.
 .
 This special exception to the GPL applies to versions of the Autoconf
 Macro released by the Autoconf Archive. When you make and distribute a
 modified version of the Autoconf Macro, you may extend this special
 exception to the GPL to apply to your modified version as well.

License: FSFULLR
 This file is free software; the Free Software Foundation
 gives unlimited permission to copy and/or distribute it,
 with or without modifications, as long as this notice is preserved.

License: OLDAP-2.8
 The OpenLDAP Public License
 Version 2.8, 17 August 2003
 .
 Redistribution and use of this software and associated documentation ("Software"), with or without modification, are permitted provided that the following conditions are met:
 .
 1. Redistributions in source form must retain copyright statements and notices,
 .
 2. Redistributions in binary form must reproduce applicable copyright statements and notices, this list of conditions, and the following disclaimer in the documentation and/or other materials provided with the distribution, and
 .
 3. Redistributions must contain a verbatim copy of this document.
 .
 The OpenLDAP Foundation may revise this license from time to time. Each revision is distinguished by a version number. You may use this Software under terms of this license revision or under the terms of any subsequent revision of the license.
 ,
 THIS SOFTWARE IS PROVIDED BY THE OPENLDAP FOUNDATION AND ITS CONTRIBUTORS ``AS IS'' AND ANY EXPRESSED OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE OPENLDAP FOUNDATION, ITS CONTRIBUTORS, OR THE AUTHOR(S) OR OWNER(S) OF THE SOFTWARE BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.
 .
 The names of the authors and copyright holders must not be used in advertising or otherwise to promote the sale, use or other dealing in this Software without specific, written prior permission. Title to copyright in this Software shall at all times remain with copyright holders.
 .
 OpenLDAP is a registered trademark of the OpenLDAP Foundation.
 .
 Permission to copy and distribute verbatim copies of this document is granted.
)notice" },
        { "ALSA library", "ALSA library", "libasound2",
          R"notice(Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: alsa-lib
Upstream-Contact: Jarsolav Kysela <perex@suse.cz>
Source: ftp://ftp.alsa-project.org/pub/lib
Comment: This package was debianized by Wichert Akkerman 7 Jun 1998.
         Masato Taruishi took over on 17 Oct 1999.
         Since September 2002 it has been maintained by the participants in
         the pkg-alsa project at alioth.debian.org.

Files: *
Copyright: 1998-2022 Jarsolav Kysela <perex@suse.cz> and others
License: LPGL-2.1+

Files: debian/*
Copyright: 1998-1999 Wichert Akkerman
           1999-2002 Masato Taruishi
           2002-2022 Debian ALSA Maintainers
License: LPGL-2.1+

License: LPGL-2.1+
 This library is free software; you can redistribute it and/or modify
 it under the terms of the GNU Lesser General Public License as
 published by the Free Software Foundation; either version 2.1 of
 the License, or (at your option) any later version.
 .
 This program is distributed in the hope that it will be useful,
 but WITHOUT ANY WARRANTY; without even the implied warranty of
 MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the
 GNU Lesser General Public License for more details.
 .
 You should have received a copy of the GNU Lesser General Public
 License along with this library; if not, write to the Free Software
 Foundation, Inc., Foundation, Inc., 51 Franklin Street, Fifth Floor,
 Boston, MA  02110-1301  USA
 .
 On Debian systems, the complete text of the GNU Lesser General Public License
 can be found in /usr/share/common-licenses/LGPL-2.1.
)notice" },
        { "libglvnd: libGL", "libglvnd", "libgl1",
          R"notice(Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: libglvnd
Source: https://gitlab.freedesktop.org/glvnd/libglvnd

Files:		*
Copyright:	2013-2017 NVIDIA Corporation
 		2007-2013 VMware, Inc
 		2010 Intel Corporation
 		2010 Francisco Jerez
 		2007-2012 The Khronos Group Inc
 		1999-2006 Brian Paul
 		2010 LunarG Inc
 		2009 Dave Gamble
License:	MIT

Files:		include/GLES/egl.h
 		include/GLES/glplatform.h
 		include/GLES2/gl2platform.h
 		include/GLES3/gl3platform.h
 		src/generate/xml/gl.xml
 		src/generate/xml/glx.xml
Copyright:	2008-2018 The Khronos Group Inc.
License:	Apache-2.0

Files:		m4/ax_check_enable_debug.m4
Copyright:	2011 Rhys Ulerich
 		2014-2015 Philip Withnall
License:	public-domain
 Public Domain.

Files:		m4/ax_check_link_flag.m4
Copyright:	2008 Guido U. Draheim
 		2011 Maarten Bosmans
License:	GPL-3+

Files:		m4/ax_pthread.m4
Copyright:	2008 Steven G. Johnson
 		2011 Daniel Richard G.
License:	GPL-3+

Files:		src/util/uthash/*
Copyright:	2005-2013 Troy D. Hanson
License:	BSD-1-clause

Files:		src/util/uthash/doc/userguide.html
Copyright:	2006 Troy D. Hanson
 		2006-2009 Stuart Rackham
License:	GPL

Files:		debian/*
Copyright:	2013 Timo Aaltonen <tjaalton@ubuntu.com>
License:	MIT

License: Apache-2.0
 Licensed under the Apache License, Version 2.0 (the "License");
 you may not use this file except in compliance with the License.
 You may obtain a copy of the License at
 .
     http://www.apache.org/licenses/LICENSE-2.0
 .
 Unless required by applicable law or agreed to in writing, software
 distributed under the License is distributed on an "AS IS" BASIS,
 WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied.
 See the License for the specific language governing permissions and
 limitations under the License.

License: MIT
 Permission is hereby granted, free of charge, to any person obtaining a
 copy of this software and associated documentation files (the
 "Software"), to deal in the Software without restriction, including
 without limitation the rights to use, copy, modify, merge, publish,
 distribute, sub license, and/or sell copies of the Software, and to
 permit persons to whom the Software is furnished to do so, subject to
 the following conditions:
 . 
 The above copyright notice and this permission notice (including the
 next paragraph) shall be included in all copies or substantial portions
 of the Software.
 .
 THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS
 OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
 MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NON-INFRINGEMENT.
 IN NO EVENT SHALL TUNGSTEN GRAPHICS AND/OR ITS SUPPLIERS BE LIABLE FOR
 ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,
 TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
 SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.

License: BSD-1-clause
 Redistribution and use in source and binary forms, with or without
 modification, are permitted provided that the following conditions are met:
 .
    * Redistributions of source code must retain the above copyright
      notice, this list of conditions and the following disclaimer.
 .
 THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS
 IS" AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED
 TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A
 PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT OWNER
 OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL,
 EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO,
 PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR
 PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF
 LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING
 NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE OF THIS
 SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.

License: GPL
 On Debian machines the full text of the GNU General Public License
 can be found in the file /usr/share/common-licenses/GPL.

License: GPL-3+
 On Debian machines the full text of the GNU General Public License
 version 3 can be found in the file /usr/share/common-licenses/GPL-3.
)notice" },
        { "libX11", "libX11", "libx11-6",
          R"notice(This package was downloaded from
https://xorg.freedesktop.org/releases/individual/lib/

The following is the 'standard copyright' agreed upon by most contributors,
and is currently the canonical license preferred by the X.Org Foundation.
This is a slight variant of the common MIT license form published by the
Open Source Initiative at https://opensource.org/licenses/mit-license.php

Copyright holders of new code should use this license statement where
possible, and insert their name to this list.  Please sort by surname
for people, and by the full name for other entities (e.g.  Juliusz
Chroboczek sorts before Intel Corporation sorts before Daniel Stone).

See each individual source file or directory for the license that applies
to that file.

Copyright (C) 2003-2006,2008 Jamey Sharp, Josh Triplett
Copyright © 2009 Red Hat, Inc.
Copyright 1990-1992,1999,2000,2004,2009,2010 Oracle and/or its affiliates.
All rights reserved.

Permission is hereby granted, free of charge, to any person obtaining a
copy of this software and associated documentation files (the "Software"),
to deal in the Software without restriction, including without limitation
the rights to use, copy, modify, merge, publish, distribute, sublicense,
and/or sell copies of the Software, and to permit persons to whom the
Software is furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice (including the next
paragraph) shall be included in all copies or substantial portions of the
Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.  IN NO EVENT SHALL
THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING
FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER
DEALINGS IN THE SOFTWARE.

 ----------------------------------------------------------------------

The following licenses are 'legacy' - usually MIT/X11 licenses with the name
of the copyright holder(s) in the license statement:

Copyright 1984-1994, 1998 The Open Group

Permission to use, copy, modify, distribute, and sell this software and its
documentation for any purpose is hereby granted without fee, provided that
the above copyright notice appear in all copies and that both that
copyright notice and this permission notice appear in supporting
documentation.

The above copyright notice and this permission notice shall be included in
all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.  IN NO EVENT SHALL THE
OPEN GROUP BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN
AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN
CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.

Except as contained in this notice, the name of The Open Group shall not be
used in advertising or otherwise to promote the sale, use or other dealings
in this Software without prior written authorization from The Open Group.

X Window System is a trademark of The Open Group.

		----------------------------------------

Copyright 1985, 1986, 1987, 1988, 1989, 1990, 1991, 1994, 1996 X Consortium
Copyright 2000 The XFree86 Project, Inc.

Permission is hereby granted, free of charge, to any person obtaining
a copy of this software and associated documentation files (the
"Software"), to deal in the Software without restriction, including
without limitation the rights to use, copy, modify, merge, publish,
distribute, sublicense, and/or sell copies of the Software, and to
permit persons to whom the Software is furnished to do so, subject to
the following conditions:

The above copyright notice and this permission notice shall be included
in all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS
OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
IN NO EVENT SHALL THE X CONSORTIUM BE LIABLE FOR ANY CLAIM, DAMAGES OR
OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE,
ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR
OTHER DEALINGS IN THE SOFTWARE.

Except as contained in this notice, the name of the X Consortium shall
not be used in advertising or otherwise to promote the sale, use or
other dealings in this Software without prior written authorization
from the X Consortium.

Copyright 1985, 1986, 1987, 1988, 1989, 1990, 1991 by
Digital Equipment Corporation

Portions Copyright 1990, 1991 by Tektronix, Inc.

Permission to use, copy, modify and distribute this documentation for
any purpose and without fee is hereby granted, provided that the above
copyright notice appears in all copies and that both that copyright notice
and this permission notice appear in all copies, and that the names of
Digital and Tektronix not be used in in advertising or publicity pertaining
to this documentation without specific, written prior permission.
Digital and Tektronix makes no representations about the suitability
of this documentation for any purpose.
It is provided ``as is'' without express or implied warranty.

		----------------------------------------

Copyright (c) 1999-2000  Free Software Foundation, Inc.

Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in
all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.  IN NO EVENT SHALL THE
FREE SOFTWARE FOUNDATION BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY,
WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR
IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.

Except as contained in this notice, the name of the Free Software Foundation
shall not be used in advertising or otherwise to promote the sale, use or
other dealings in this Software without prior written authorization from the
Free Software Foundation.

		----------------------------------------

Code and supporting documentation (c) Copyright 1990 1991 Tektronix, Inc.
	All Rights Reserved

This file is a component of an X Window System-specific implementation
of Xcms based on the TekColor Color Management System.  TekColor is a
trademark of Tektronix, Inc.  The term "TekHVC" designates a particular
color space that is the subject of U.S. Patent No. 4,985,853 (equivalent
foreign patents pending).  Permission is hereby granted to use, copy,
modify, sell, and otherwise distribute this software and its
documentation for any purpose and without fee, provided that:

1. This copyright, permission, and disclaimer notice is reproduced in
   all copies of this software and any modification thereof and in
   supporting documentation;
2. Any color-handling application which displays TekHVC color
   cooordinates identifies these as TekHVC color coordinates in any
   interface that displays these coordinates and in any associated
   documentation;
3. The term "TekHVC" is always used, and is only used, in association
   with the mathematical derivations of the TekHVC Color Space,
   including those provided in this file and any equivalent pathways and
   mathematical derivations, regardless of digital (e.g., floating point
   or integer) representation.

Tektronix makes no representation about the suitability of this software
for any purpose.  It is provided "as is" and with all faults.

TEKTRONIX DISCLAIMS ALL WARRANTIES APPLICABLE TO THIS SOFTWARE,
INCLUDING THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A
PARTICULAR PURPOSE.  IN NO EVENT SHALL TEKTRONIX BE LIABLE FOR ANY
SPECIAL, INDIRECT OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER
RESULTING FROM LOSS OF USE, DATA, OR PROFITS, WHETHER IN AN ACTION OF
CONTRACT, NEGLIGENCE, OR OTHER TORTIOUS ACTION, ARISING OUT OF OR IN
CONNECTION WITH THE USE OR THE PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

(c) Copyright 1995 FUJITSU LIMITED
This is source code modified by FUJITSU LIMITED under the Joint
Development Agreement for the CDE/Motif PST.

		----------------------------------------

Copyright 1992 by Oki Technosystems Laboratory, Inc.
Copyright 1992 by Fuji Xerox Co., Ltd.

Permission to use, copy, modify, distribute, and sell this software
and its documentation for any purpose is hereby granted without fee,
provided that the above copyright notice appear in all copies and
that both that copyright notice and this permission notice appear
in supporting documentation, and that the name of Oki Technosystems
Laboratory and Fuji Xerox not be used in advertising or publicity
pertaining to distribution of the software without specific, written
prior permission.
Oki Technosystems Laboratory and Fuji Xerox make no representations
about the suitability of this software for any purpose.  It is provided
"as is" without express or implied warranty.

OKI TECHNOSYSTEMS LABORATORY AND FUJI XEROX DISCLAIM ALL WARRANTIES
WITH REGARD TO THIS SOFTWARE, INCLUDING ALL IMPLIED WARRANTIES OF
MERCHANTABILITY AND FITNESS, IN NO EVENT SHALL OKI TECHNOSYSTEMS
LABORATORY AND FUJI XEROX BE LIABLE FOR ANY SPECIAL, INDIRECT OR
CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS
OF USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE
OR OTHER TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE
OR PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright 1990, 1991, 1992, 1993, 1994 by FUJITSU LIMITED

Permission to use, copy, modify, distribute, and sell this software
and its documentation for any purpose is hereby granted without fee,
provided that the above copyright notice appear in all copies and
that both that copyright notice and this permission notice appear
in supporting documentation, and that the name of FUJITSU LIMITED
not be used in advertising or publicity pertaining to distribution
of the software without specific, written prior permission.
FUJITSU LIMITED makes no representations about the suitability of
this software for any purpose.
It is provided "as is" without express or implied warranty.

FUJITSU LIMITED DISCLAIM ALL WARRANTIES WITH REGARD TO THIS SOFTWARE,
INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS, IN NO
EVENT SHALL FUJITSU LIMITED BE LIABLE FOR ANY SPECIAL, INDIRECT OR
CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF
USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR
OTHER TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE OR
PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------


Copyright (c) 1995 David E. Wexelblat.  All rights reserved

Permission is hereby granted, free of charge, to any person obtaining
a copy of this software and associated documentation files (the
"Software"), to deal in the Software without restriction, including
without limitation the rights to use, copy, modify, merge, publish,
distribute, sublicense, and/or sell copies of the Software, and to
permit persons to whom the Software is furnished to do so, subject to
the following conditions:

The above copyright notice and this permission notice shall be included
in all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS
OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
IN NO EVENT SHALL DAVID E. WEXELBLAT BE LIABLE FOR ANY CLAIM, DAMAGES OR
OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE,
ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR
OTHER DEALINGS IN THE SOFTWARE.

Except as contained in this notice, the name of David E. Wexelblat shall
not be used in advertising or otherwise to promote the sale, use or
other dealings in this Software without prior written authorization
from David E. Wexelblat.

		----------------------------------------

Copyright 1990, 1991 by OMRON Corporation

Permission to use, copy, modify, distribute, and sell this software and its
documentation for any purpose is hereby granted without fee, provided that
the above copyright notice appear in all copies and that both that
copyright notice and this permission notice appear in supporting
documentation, and that the name OMRON not be used in
advertising or publicity pertaining to distribution of the software without
specific, written prior permission.  OMRON makes no representations
about the suitability of this software for any purpose.  It is provided
"as is" without express or implied warranty.

OMRON DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS SOFTWARE,
INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS, IN NO
EVENT SHALL OMRON BE LIABLE FOR ANY SPECIAL, INDIRECT OR
CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE,
DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER
TORTUOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE OR
PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright 1985, 1986, 1987, 1988, 1989, 1990, 1991 by
Digital Equipment Corporation

Portions Copyright 1990, 1991 by Tektronix, Inc

Rewritten for X.org by Chris Lee <clee@freedesktop.org>

Permission to use, copy, modify, distribute, and sell this documentation
for any purpose and without fee is hereby granted, provided that the above
copyright notice and this permission notice appear in all copies.
Chris Lee makes no representations about the suitability for any purpose
of the information in this document.  It is provided \`\`as-is'' without
express or implied warranty.

		----------------------------------------

Copyright 1993 by Digital Equipment Corporation, Maynard, Massachusetts,
Copyright 1994 by FUJITSU LIMITED
Copyright 1994 by Sony Corporation

                        All Rights Reserved

Permission to use, copy, modify, and distribute this software and its
documentation for any purpose and without fee is hereby granted,
provided that the above copyright notice appear in all copies and that
both that copyright notice and this permission notice appear in
supporting documentation, and that the names of Digital, FUJITSU
LIMITED and Sony Corporation not be used in advertising or publicity
pertaining to distribution of the software without specific, written
prior permission.

DIGITAL, FUJITSU LIMITED AND SONY CORPORATION DISCLAIMS ALL WARRANTIES
WITH REGARD TO THIS SOFTWARE, INCLUDING ALL IMPLIED WARRANTIES OF
MERCHANTABILITY AND FITNESS, IN NO EVENT SHALL DIGITAL, FUJITSU LIMITED
AND SONY CORPORATION BE LIABLE FOR ANY SPECIAL, INDIRECT OR
CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF
USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR
OTHER TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE OR
PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------


Copyright 1991 by the Open Software Foundation

Permission to use, copy, modify, distribute, and sell this software and its
documentation for any purpose is hereby granted without fee, provided that
the above copyright notice appear in all copies and that both that
copyright notice and this permission notice appear in supporting
documentation, and that the name of Open Software Foundation
not be used in advertising or publicity pertaining to distribution of the
software without specific, written prior permission.  Open Software
Foundation makes no representations about the suitability of this
software for any purpose.  It is provided "as is" without express or
implied warranty.

OPEN SOFTWARE FOUNDATION DISCLAIMS ALL WARRANTIES WITH REGARD TO
THIS SOFTWARE, INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND
FITNESS, IN NO EVENT SHALL OPEN SOFTWARE FOUNDATIONN BE
LIABLE FOR ANY SPECIAL, INDIRECT OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES
WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN
ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF
OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright 1990, 1991, 1992,1993, 1994 by FUJITSU LIMITED
Copyright 1993, 1994                  by Sony Corporation

Permission to use, copy, modify, distribute, and sell this software and
its documentation for any purpose is hereby granted without fee, provided
that the above copyright notice appear in all copies and that both that
copyright notice and this permission notice appear in supporting
documentation, and that the name of FUJITSU LIMITED and Sony Corporation
not be used in advertising or publicity pertaining to distribution of the
software without specific, written prior permission.  FUJITSU LIMITED and
Sony Corporation makes no representations about the suitability of this
software for any purpose.  It is provided "as is" without express or
implied warranty.

FUJITSU LIMITED AND SONY CORPORATION DISCLAIMS ALL WARRANTIES WITH REGARD
TO THIS SOFTWARE, INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND
FITNESS, IN NO EVENT SHALL FUJITSU LIMITED OR SONY CORPORATION BE LIABLE
FOR ANY SPECIAL, INDIRECT OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER
RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT,
NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE
USE OR PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright (c) 1993, 1995 by Silicon Graphics Computer Systems, Inc.

Permission to use, copy, modify, and distribute this
software and its documentation for any purpose and without
fee is hereby granted, provided that the above copyright
notice appear in all copies and that both that copyright
notice and this permission notice appear in supporting
documentation, and that the name of Silicon Graphics not be
used in advertising or publicity pertaining to distribution
of the software without specific prior written permission.
Silicon Graphics makes no representation about the suitability
of this software for any purpose. It is provided "as is"
without any express or implied warranty.

SILICON GRAPHICS DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS
SOFTWARE, INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY
AND FITNESS FOR A PARTICULAR PURPOSE. IN NO EVENT SHALL SILICON
GRAPHICS BE LIABLE FOR ANY SPECIAL, INDIRECT OR CONSEQUENTIAL
DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE,
DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE
OR OTHER TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION  WITH
THE USE OR PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright 1991, 1992, 1993, 1994 by FUJITSU LIMITED
Copyright 1993 by Digital Equipment Corporation

Permission to use, copy, modify, distribute, and sell this software
and its documentation for any purpose is hereby granted without fee,
provided that the above copyright notice appear in all copies and that
both that copyright notice and this permission notice appear in
supporting documentation, and that the name of FUJITSU LIMITED and
Digital Equipment Corporation not be used in advertising or publicity
pertaining to distribution of the software without specific, written
prior permission.  FUJITSU LIMITED and Digital Equipment Corporation
makes no representations about the suitability of this software for
any purpose.  It is provided "as is" without express or implied
warranty.

FUJITSU LIMITED AND DIGITAL EQUIPMENT CORPORATION DISCLAIM ALL
WARRANTIES WITH REGARD TO THIS SOFTWARE, INCLUDING ALL IMPLIED
WARRANTIES OF MERCHANTABILITY AND FITNESS, IN NO EVENT SHALL
FUJITSU LIMITED AND DIGITAL EQUIPMENT CORPORATION BE LIABLE FOR
ANY SPECIAL, INDIRECT OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES
WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER
IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION,
ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF
THIS SOFTWARE.

		----------------------------------------

Copyright 1992, 1993 by FUJITSU LIMITED
Copyright 1993 by Fujitsu Open Systems Solutions, Inc.
Copyright 1994 by Sony Corporation

Permission to use, copy, modify, distribute and sell this software
and its documentation for any purpose is hereby granted without fee,
provided that the above copyright notice appear in all copies and
that both that copyright notice and this permission notice appear
in supporting documentation, and that the name of FUJITSU LIMITED,
Fujitsu Open Systems Solutions, Inc. and Sony Corporation  not be
used in advertising or publicity pertaining to distribution of the
software without specific, written prior permission.
FUJITSU LIMITED, Fujitsu Open Systems Solutions, Inc. and
Sony Corporation make no representations about the suitability of
this software for any purpose.  It is provided "as is" without
express or implied warranty.

FUJITSU LIMITED, FUJITSU OPEN SYSTEMS SOLUTIONS, INC. AND SONY
CORPORATION DISCLAIM ALL WARRANTIES WITH REGARD TO THIS SOFTWARE,
INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS,
IN NO EVENT SHALL FUJITSU OPEN SYSTEMS SOLUTIONS, INC., FUJITSU LIMITED
AND SONY CORPORATION BE LIABLE FOR ANY SPECIAL, INDIRECT OR
CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS
OF USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE
OR OTHER TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE
OR PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright 1987, 1988, 1990, 1993 by Digital Equipment Corporation,
Maynard, Massachusetts,

                        All Rights Reserved

Permission to use, copy, modify, and distribute this software and its
documentation for any purpose and without fee is hereby granted,
provided that the above copyright notice appear in all copies and that
both that copyright notice and this permission notice appear in
supporting documentation, and that the name of Digital not be
used in advertising or publicity pertaining to distribution of the
software without specific, written prior permission.

DIGITAL DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS SOFTWARE, INCLUDING
ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS, IN NO EVENT SHALL
DIGITAL BE LIABLE FOR ANY SPECIAL, INDIRECT OR CONSEQUENTIAL DAMAGES OR
ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS,
WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION,
ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS
SOFTWARE.

		----------------------------------------

Copyright 1993 by SunSoft, Inc.
Copyright 1999-2000 by Bruno Haible

Permission to use, copy, modify, distribute, and sell this software
and its documentation for any purpose is hereby granted without fee,
provided that the above copyright notice appear in all copies and
that both that copyright notice and this permission notice appear
in supporting documentation, and that the names of SunSoft, Inc. and
Bruno Haible not be used in advertising or publicity pertaining to
distribution of the software without specific, written prior
permission.  SunSoft, Inc. and Bruno Haible make no representations
about the suitability of this software for any purpose.  It is
provided "as is" without express or implied warranty.

SunSoft Inc. AND Bruno Haible DISCLAIM ALL WARRANTIES WITH REGARD
TO THIS SOFTWARE, INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY
AND FITNESS, IN NO EVENT SHALL SunSoft, Inc. OR Bruno Haible BE LIABLE
FOR ANY SPECIAL, INDIRECT OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES
WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN
ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT
OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright 1991 by the Open Software Foundation
Copyright 1993 by the TOSHIBA Corp.

Permission to use, copy, modify, distribute, and sell this software and its
documentation for any purpose is hereby granted without fee, provided that
the above copyright notice appear in all copies and that both that
copyright notice and this permission notice appear in supporting
documentation, and that the names of Open Software Foundation and TOSHIBA
not be used in advertising or publicity pertaining to distribution of the
software without specific, written prior permission.  Open Software
Foundation and TOSHIBA make no representations about the suitability of this
software for any purpose.  It is provided "as is" without express or
implied warranty.

OPEN SOFTWARE FOUNDATION AND TOSHIBA DISCLAIM ALL WARRANTIES WITH REGARD TO
THIS SOFTWARE, INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND
FITNESS, IN NO EVENT SHALL OPEN SOFTWARE FOUNDATIONN OR TOSHIBA BE
LIABLE FOR ANY SPECIAL, INDIRECT OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES
WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN
ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF
OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright 1988 by Wyse Technology, Inc., San Jose, Ca.,

                        All Rights Reserved

Permission to use, copy, modify, and distribute this software and its
documentation for any purpose and without fee is hereby granted,
provided that the above copyright notice appear in all copies and that
both that copyright notice and this permission notice appear in
supporting documentation, and that the name Wyse not be
used in advertising or publicity pertaining to distribution of the
software without specific, written prior permission.

WYSE DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS SOFTWARE, INCLUDING
ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS, IN NO EVENT SHALL
DIGITAL BE LIABLE FOR ANY SPECIAL, INDIRECT OR CONSEQUENTIAL DAMAGES OR
ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS,
WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION,
ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS
SOFTWARE.

		----------------------------------------


Copyright 1991 by the Open Software Foundation
Copyright 1993, 1994 by the Sony Corporation

Permission to use, copy, modify, distribute, and sell this software and its
documentation for any purpose is hereby granted without fee, provided that
the above copyright notice appear in all copies and that both that
copyright notice and this permission notice appear in supporting
documentation, and that the names of Open Software Foundation and
Sony Corporation not be used in advertising or publicity pertaining to
distribution of the software without specific, written prior permission.
Open Software Foundation and Sony Corporation make no
representations about the suitability of this software for any purpose.
It is provided "as is" without express or implied warranty.

OPEN SOFTWARE FOUNDATION AND SONY CORPORATION DISCLAIM ALL
WARRANTIES WITH REGARD TO THIS SOFTWARE, INCLUDING ALL IMPLIED
WARRANTIES OF MERCHANTABILITY AND FITNESS, IN NO EVENT SHALL OPEN
SOFTWARE FOUNDATIONN OR SONY CORPORATION BE LIABLE FOR ANY SPECIAL,
INDIRECT OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM
LOSS OF USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE
OR OTHER TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE OR
PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright 1992, 1993 by FUJITSU LIMITED
Copyright 1993 by Fujitsu Open Systems Solutions, Inc.

Permission to use, copy, modify, distribute and sell this software
and its documentation for any purpose is hereby granted without fee,
provided that the above copyright notice appear in all copies and
that both that copyright notice and this permission notice appear
in supporting documentation, and that the name of FUJITSU LIMITED and
Fujitsu Open Systems Solutions, Inc. not be used in advertising or
publicity pertaining to distribution of the software without specific,
written prior permission.
FUJITSU LIMITED and Fujitsu Open Systems Solutions, Inc. makes no
representations about the suitability of this software for any purpose.
It is provided "as is" without express or implied warranty.

FUJITSU LIMITED AND FUJITSU OPEN SYSTEMS SOLUTIONS, INC. DISCLAIMS ALL
WARRANTIES WITH REGARD TO THIS SOFTWARE, INCLUDING ALL IMPLIED WARRANTIES
OF MERCHANTABILITY AND FITNESS, IN NO EVENT SHALL FUJITSU OPEN SYSTEMS
SOLUTIONS, INC. AND FUJITSU LIMITED BE LIABLE FOR ANY SPECIAL, INDIRECT
OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF
USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER
TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE
OF THIS SOFTWARE.

		----------------------------------------

Copyright 1993, 1994 by Sony Corporation

Permission to use, copy, modify, distribute, and sell this software
and its documentation for any purpose is hereby granted without fee,
provided that the above copyright notice appear in all copies and
that both that copyright notice and this permission notice appear
in supporting documentation, and that the name of Sony Corporation
not be used in advertising or publicity pertaining to distribution
of the software without specific, written prior permission.
Sony Corporation makes no representations about the suitability of
this software for any purpose. It is provided "as is" without
express or implied warranty.

SONY CORPORATION DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS SOFTWARE,
INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS, IN NO
EVENT SHALL SONY CORPORATION BE LIABLE FOR ANY SPECIAL, INDIRECT OR
CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF
USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR
OTHER TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE OR
PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright 1986, 1998  The Open Group
Copyright (c) 2000  The XFree86 Project, Inc.

Permission to use, copy, modify, distribute, and sell this software and its
documentation for any purpose is hereby granted without fee, provided that
the above copyright notice appear in all copies and that both that
copyright notice and this permission notice appear in supporting
documentation.

The above copyright notice and this permission notice shall be included in
all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.  IN NO EVENT SHALL THE
X CONSORTIUM OR THE XFREE86 PROJECT BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.

Except as contained in this notice, the name of the X Consortium or of the
XFree86 Project shall not be used in advertising or otherwise to promote the
sale, use or other dealings in this Software without prior written
authorization from the X Consortium and the XFree86 Project.

		----------------------------------------

Copyright 1990, 1991 by OMRON Corporation, NTT Software Corporation,
                     and Nippon Telegraph and Telephone Corporation
Copyright 1991 by the Open Software Foundation
Copyright 1993 by the FUJITSU LIMITED

Permission to use, copy, modify, distribute, and sell this software and its
documentation for any purpose is hereby granted without fee, provided that
the above copyright notice appear in all copies and that both that
copyright notice and this permission notice appear in supporting
documentation, and that the names of OMRON, NTT Software, NTT, and
Open Software Foundation not be used in advertising or publicity
pertaining to distribution of the software without specific,
written prior permission. OMRON, NTT Software, NTT, and Open Software
Foundation make no representations about the suitability of this
software for any purpose.  It is provided "as is" without express or
implied warranty.

OMRON, NTT SOFTWARE, NTT, AND OPEN SOFTWARE FOUNDATION
DISCLAIM ALL WARRANTIES WITH REGARD TO THIS SOFTWARE, INCLUDING
ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS, IN NO EVENT
SHALL OMRON, NTT SOFTWARE, NTT, OR OPEN SOFTWARE FOUNDATION BE
LIABLE FOR ANY SPECIAL, INDIRECT OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES
WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN
ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF
OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright 1988 by Wyse Technology, Inc., San Jose, Ca,
Copyright 1987 by Digital Equipment Corporation, Maynard, Massachusetts,

                        All Rights Reserved

Permission to use, copy, modify, and distribute this software and its
documentation for any purpose and without fee is hereby granted,
provided that the above copyright notice appear in all copies and that
both that copyright notice and this permission notice appear in
supporting documentation, and that the name Digital not be
used in advertising or publicity pertaining to distribution of the
software without specific, written prior permission.

DIGITAL AND WYSE DISCLAIM ALL WARRANTIES WITH REGARD TO THIS SOFTWARE,
INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS, IN NO
EVENT SHALL DIGITAL OR WYSE BE LIABLE FOR ANY SPECIAL, INDIRECT OR
CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF
USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR
OTHER TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE OR
PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------


Copyright 1991, 1992 by Fuji Xerox Co., Ltd.
Copyright 1992, 1993, 1994 by FUJITSU LIMITED

Permission to use, copy, modify, distribute, and sell this software
and its documentation for any purpose is hereby granted without fee,
provided that the above copyright notice appear in all copies and
that both that copyright notice and this permission notice appear
in supporting documentation, and that the name of Fuji Xerox,
FUJITSU LIMITED not be used in advertising or publicity pertaining
to distribution of the software without specific, written prior
permission. Fuji Xerox, FUJITSU LIMITED make no representations
about the suitability of this software for any purpose.
It is provided "as is" without express or implied warranty.

FUJI XEROX, FUJITSU LIMITED DISCLAIM ALL WARRANTIES WITH
REGARD TO THIS SOFTWARE, INCLUDING ALL IMPLIED WARRANTIES OF
MERCHANTABILITY AND FITNESS, IN NO EVENT SHALL FUJI XEROX,
FUJITSU LIMITED BE LIABLE FOR ANY SPECIAL, INDIRECT OR CONSEQUENTIAL
DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE, DATA
OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER
TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE OR
PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright 2006 Josh Triplett

Permission is hereby granted, free of charge, to any person obtaining
a copy of this software and associated documentation files (the
"Software"), to deal in the Software without restriction, including
without limitation the rights to use, copy, modify, merge, publish,
distribute, sublicense, and/or sell copies of the Software, and to
permit persons to whom the Software is furnished to do so, subject to
the following conditions:

The above copyright notice and this permission notice shall be included
in all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS
OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
IN NO EVENT SHALL THE X CONSORTIUM BE LIABLE FOR ANY CLAIM, DAMAGES OR
OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE,
ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR
OTHER DEALINGS IN THE SOFTWARE.

		----------------------------------------

(c) Copyright 1996 by Sebastien Marineau and Holger Veit
			<marineau@genie.uottawa.ca>
                     <Holger.Veit@gmd.de>

Permission is hereby granted, free of charge, to any person obtaining a
copy of this software and associated documentation files (the "Software"),
to deal in the Software without restriction, including without limitation
the rights to use, copy, modify, merge, publish, distribute, sublicense,
and/or sell copies of the Software, and to permit persons to whom the
Software is furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in
all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.  IN NO EVENT SHALL
HOLGER VEIT  BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY,
WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF
OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.

Except as contained in this notice, the name of Sebastien Marineau or Holger Veit
shall not be used in advertising or otherwise to promote the sale, use or other
dealings in this Software without prior written authorization from Holger Veit or
Sebastien Marineau.

		----------------------------------------

Copyright 1990, 1991 by OMRON Corporation, NTT Software Corporation,
                     and Nippon Telegraph and Telephone Corporation
Copyright 1991 by the Open Software Foundation
Copyright 1993 by the TOSHIBA Corp.
Copyright 1993, 1994 by Sony Corporation
Copyright 1993, 1994 by the FUJITSU LIMITED

Permission to use, copy, modify, distribute, and sell this software and its
documentation for any purpose is hereby granted without fee, provided that
the above copyright notice appear in all copies and that both that
copyright notice and this permission notice appear in supporting
documentation, and that the names of OMRON, NTT Software, NTT, Open
Software Foundation, and Sony Corporation not be used in advertising
or publicity pertaining to distribution of the software without specific,
written prior permission. OMRON, NTT Software, NTT, Open Software
Foundation, and Sony Corporation  make no representations about the
suitability of this software for any purpose.  It is provided "as is"
without express or implied warranty.

OMRON, NTT SOFTWARE, NTT, OPEN SOFTWARE FOUNDATION, AND SONY
CORPORATION DISCLAIM ALL WARRANTIES WITH REGARD TO THIS SOFTWARE, INCLUDING
ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS, IN NO EVENT
SHALL OMRON, NTT SOFTWARE, NTT, OPEN SOFTWARE FOUNDATION, OR SONY
CORPORATION BE LIABLE FOR ANY SPECIAL, INDIRECT OR CONSEQUENTIAL DAMAGES OR
ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER
IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT
OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright 2000 by Bruno Haible

Permission to use, copy, modify, distribute, and sell this software
and its documentation for any purpose is hereby granted without fee,
provided that the above copyright notice appear in all copies and
that both that copyright notice and this permission notice appear
in supporting documentation, and that the name of Bruno Haible not
be used in advertising or publicity pertaining to distribution of the
software without specific, written prior permission.  Bruno Haible
makes no representations about the suitability of this software for
any purpose.  It is provided "as is" without express or implied
warranty.

Bruno Haible DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS SOFTWARE,
INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS, IN
NO EVENT SHALL Bruno Haible BE LIABLE FOR ANY SPECIAL, INDIRECT OR
CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS
OF USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE
OR OTHER TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE
OR PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright © 2003 Keith Packard

Permission to use, copy, modify, distribute, and sell this software and its
documentation for any purpose is hereby granted without fee, provided that
the above copyright notice appear in all copies and that both that
copyright notice and this permission notice appear in supporting
documentation, and that the name of Keith Packard not be used in
advertising or publicity pertaining to distribution of the software without
specific, written prior permission.  Keith Packard makes no
representations about the suitability of this software for any purpose.  It
is provided "as is" without express or implied warranty.

KEITH PACKARD DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS SOFTWARE,
INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS, IN NO
EVENT SHALL KEITH PACKARD BE LIABLE FOR ANY SPECIAL, INDIRECT OR
CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE,
DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER
TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE OR
PERFORMANCE OF THIS SOFTWARE.

		----------------------------------------

Copyright (c) 2007-2009, Troy D. Hanson
All rights reserved.

Redistribution and use in source and binary forms, with or without
modification, are permitted provided that the following conditions are met:

Redistributions of source code must retain the above copyright
notice, this list of conditions and the following disclaimer.

THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS
IS" AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED
TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A
PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT OWNER
OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL,
EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO,
PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR
PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF
LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING
NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE OF THIS
SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.

		----------------------------------------

Copyright 1992, 1993 by TOSHIBA Corp.

Permission to use, copy, modify, and distribute this software and its
documentation for any purpose and without fee is hereby granted, provided
that the above copyright notice appear in all copies and that both that
copyright notice and this permission notice appear in supporting
documentation, and that the name of TOSHIBA not be used in advertising
or publicity pertaining to distribution of the software without specific,
written prior permission. TOSHIBA make no representations about the
suitability of this software for any purpose.  It is provided "as is"
without express or implied warranty.

TOSHIBA DISCLAIM ALL WARRANTIES WITH REGARD TO THIS SOFTWARE, INCLUDING
ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS, IN NO EVENT SHALL
TOSHIBA BE LIABLE FOR ANY SPECIAL, INDIRECT OR CONSEQUENTIAL DAMAGES OR
ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS,
WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION,
ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS
SOFTWARE.


		----------------------------------------

Copyright IBM Corporation 1993

All Rights Reserved

License to use, copy, modify, and distribute this software and its
documentation for any purpose and without fee is hereby granted,
provided that the above copyright notice appear in all copies and that
both that copyright notice and this permission notice appear in
supporting documentation, and that the name of IBM not be
used in advertising or publicity pertaining to distribution of the
software without specific, written prior permission.

IBM DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS SOFTWARE, INCLUDING
ALL IMPLIED WARRANTIES OF MERCHANTABILITY, FITNESS, AND
NONINFRINGEMENT OF THIRD PARTY RIGHTS, IN NO EVENT SHALL
IBM BE LIABLE FOR ANY SPECIAL, INDIRECT OR CONSEQUENTIAL DAMAGES OR
ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS,
WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION,
ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS
SOFTWARE.

		----------------------------------------

Copyright 1990, 1991 by OMRON Corporation, NTT Software Corporation,
                     and Nippon Telegraph and Telephone Corporation

Permission to use, copy, modify, distribute, and sell this software and its
documentation for any purpose is hereby granted without fee, provided that
the above copyright notice appear in all copies and that both that
copyright notice and this permission notice appear in supporting
documentation, and that the names of OMRON, NTT Software, and NTT
not be used in advertising or publicity pertaining to distribution of the
software without specific, written prior permission. OMRON, NTT Software,
and NTT make no representations about the suitability of this
software for any purpose.  It is provided "as is" without express or
implied warranty.

OMRON, NTT SOFTWARE, AND NTT, DISCLAIM ALL WARRANTIES WITH REGARD
TO THIS SOFTWARE, INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY
AND FITNESS, IN NO EVENT SHALL OMRON, NTT SOFTWARE, OR NTT, BE
LIABLE FOR ANY SPECIAL, INDIRECT OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES
WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN
ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF
OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.
)notice" },
    };

    // Returns the table itself, not a copy. The static lives until the program shuts down, and so
    // do the literals its pointers refer to, so callers may keep the reference or a pointer from
    // an entry without copying the text. Later calls return the same object.
    return notices;
}
