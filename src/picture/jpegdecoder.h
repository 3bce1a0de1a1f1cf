#pragma once

#include <QByteArrayView>
#include <QImage>

// Pictures stored as JPEG, decoded by libjpeg: the only JPEG reader in the program.
namespace picture {

// The picture in bytes of a JPEG file: RGB, or 8-bit grey for a grey picture. A null image when
// libjpeg cannot read the bytes, when it finds them damaged on the way (a picture with holes is
// no picture), or when the picture is larger than kMaxJpegSide on a side.
QImage DecodeJpeg(QByteArrayView bytes);

// Larger than any picture the program carries by far, small enough that a damaged header never
// asks for gigabytes.
inline constexpr int kMaxJpegSide = 4096;

} // namespace picture
