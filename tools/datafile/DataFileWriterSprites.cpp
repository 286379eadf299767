// Sprites (SPRT), backgrounds (BGND) and paths (PATH).
#include "tools/datafile/DataFileBuild.h"

namespace kwdata {

// The record lambda answers true once its record is written, and false when a page reference or a
// mask check fails. Everything up to the origin is common to both record forms, and specialKind
// picks what follows.
bool DataFileBuild::WriteSPRT() {
  return WriteResourceList(w_.sprites_, "SPRT", [&](const Sprite& s, size_t) {
    Text(s.name);
    sink_.I32(s.width);
    sink_.I32(s.height);
    sink_.I32(s.bboxLeft);
    sink_.I32(s.bboxRight);
    sink_.I32(s.bboxBottom);
    sink_.I32(s.bboxTop);
    Bool(s.transparent);
    Bool(s.smooth);
    Bool(s.preload);
    sink_.I32(s.bboxMode);
    Bool(s.precise);
    sink_.I32(s.originX);
    sink_.I32(s.originY);
    // A special sprite stores -1 where other sprites have their frame count, then its kind between
    // two zero words and its data as raw bytes. It returns here, so its frames and masks are not
    // written.
    if (s.specialKind) {
      sink_.I32(-1);
      sink_.U32(0);
      sink_.U32(*s.specialKind);
      sink_.U32(0);
      sink_.Raw(s.specialData.data(), s.specialData.size());
      return true;
    }
    sink_.U32(static_cast<uint32_t>(s.frames.size()));
    for (int32_t frame : s.frames)
      if (!PageRef(frame, ("sprite " + s.name).c_str())) return false;
    sink_.U32(static_cast<uint32_t>(s.masks.size()));
    // This must come before the casts, as -1 would turn into a huge size_t.
    if (s.width < 0 || s.height < 0)
      return Fail("sprite " + s.name + " has a negative size");
    size_t w = static_cast<size_t>(s.width), h = static_cast<size_t>(s.height);
    // Rows are rounded up to whole bytes, so a width of 10 takes 2 bytes.
    size_t rowBytes = (w + 7) / 8;
    for (const std::vector<uint8_t>& mask : s.masks) {
      // The source mask has one byte per pixel, and this check keeps the index y * w + x inside
      // it.
      if (mask.size() != w * h)
        return Fail("a mask of sprite " + s.name + " is not width x height bytes");
      for (size_t y = 0; y < h; ++y) {
        // The row starts at zero, so padding bits stay clear. The leftmost pixel takes the highest
        // bit: x = 9 sets 0x40 in byte 1.
        std::vector<uint8_t> row(rowBytes, 0);
        for (size_t x = 0; x < w; ++x)
          if (mask[y * w + x]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        sink_.Raw(row.data(), row.size());
      }
    }
    return true;
  });
}

bool DataFileBuild::WriteBGND() {
  return WriteResourceList(w_.backgrounds_, "BGND", [&](const Background& b, size_t) {
    Text(b.name);
    Bool(b.transparent);
    Bool(b.smooth);
    Bool(b.preload);
    return PageRef(b.pageEntry, ("background " + b.name).c_str());
  });
}

bool DataFileBuild::WritePATH() {
  return WriteResourceList(w_.paths_, "PATH", [&](const Path& p, size_t) {
    Text(p.name);
    sink_.I32(p.kind);
    Bool(p.closed);
    sink_.I32(p.precision);
    sink_.U32(static_cast<uint32_t>(p.points.size()));
    for (const PathPoint& pt : p.points) {
      sink_.F32(pt.x);
      sink_.F32(pt.y);
      sink_.F32(pt.speed);
    }
    return true;
  });
}

}  // namespace kwdata
