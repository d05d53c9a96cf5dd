/*
 * Lets minizip read an archive from a byte view. open() fills minizip's 64-bit file-function table
 * with callbacks that receive this object as their stream, and those callbacks forward to read,
 * tell and seek, which move one cursor over the bytes. Writing, closing and error queries do
 * nothing, as the object holds no file.
 */
#include "ZipInMemory.h"

#include <cstring>

namespace {

ZipInMemory* Stream(voidpf stream) {
    return static_cast<ZipInMemory*>(stream);
}

// The opaque pointer, which is the ZipInMemory itself, becomes the stream that every other
// callback receives; a mode asking for anything but reading gets null, so the open fails.
voidpf ZCALLBACK Open(voidpf opaque, const void*, int mode) {
    // Reading only: nothing is ever written into a package.
    return (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ ? opaque : nullptr;
}

uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size) {
    return uLong(Stream(stream)->read(buffer, qint64(size)));
}

uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) {
    return Stream(stream)->tell();
}

long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    return Stream(stream)->seek(offset, origin) ? 0 : -1;
}

int ZCALLBACK Close(voidpf, voidpf) {
    return 0;
}

int ZCALLBACK Error(voidpf, voidpf) {
    return 0;
}

}  // namespace

unzFile ZipInMemory::open() {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = Open;
    functions.zread_file = Read;
    functions.zwrite_file = Write;
    functions.ztell64_file = Tell;
    functions.zseek64_file = Seek;
    functions.zclose_file = Close;
    functions.zerror_file = Error;
    functions.opaque = this;
    // minizip hands the name only to Open, which has no use for it.
    return unzOpen2_64("package", &functions);
}

qint64 ZipInMemory::read(void* buffer, qint64 size) {
    const quint64 left = quint64(m_bytes.size()) - m_position;
    // A negative size reads nothing; otherwise the count is capped at what lies past the cursor,
    // so asking for 10 bytes with 4 left copies 4.
    const quint64 count = size < 0 ? 0 : qMin(quint64(size), left);
    if (count > 0) {
        std::memcpy(buffer, m_bytes.data() + m_position, count);
        m_position += count;
    }
    return qint64(count);
}

bool ZipInMemory::seek(quint64 offset, int origin) {
    const auto size = quint64(m_bytes.size());
    quint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        base = m_position;
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        base = size;
    } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
        return false;
    }
    // Checked as a subtraction so that base plus offset cannot overflow; this relies on the cursor
    // never passing the end. Seeking exactly to the end is allowed: with 100 bytes and the cursor
    // at 90, a SEEK_CUR offset of 10 passes and 11 fails.
    if (offset > size - base) {
        return false;
    }
    m_position = base + offset;
    return true;
}
