#include "jpegdecoder.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE declared first

#include <jpeglib.h>

namespace picture {
namespace {

// libjpeg ends the process on an error unless its error handler jumps out. The jump may only
// leave functions that hold nothing but plain C data, so each step that can fail has a function
// of its own, and the image is made between them.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Nothing is printed; warnings (level -1: damaged data, a file cut short) are counted, as the
// library's own handler would, so that a damaged picture can be refused at the end.
void onMessage(j_common_ptr info, int level) {
    if (level < 0)
        ++info->err->num_warnings;
}

bool startDecoding(jpeg_decompress_struct* info, const unsigned char* data, unsigned long size) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (setjmp(errors->jump))
        return false;
    jpeg_mem_src(info, data, size);
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info->image_width > unsigned(kMaxJpegSide) || info->image_height > unsigned(kMaxJpegSide))
        return false;
    info->out_color_space = info->jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    return jpeg_start_decompress(info);
}

bool readLines(jpeg_decompress_struct* info, unsigned char* bits, long stride) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (setjmp(errors->jump))
        return false;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = bits + long(info->output_scanline) * stride;
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            return false;
    }
    return jpeg_finish_decompress(info) && info->err->num_warnings == 0;
}

} // namespace

QImage DecodeJpeg(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return {};
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onError;
    errors.pub.emit_message = onMessage;
    jpeg_create_decompress(&info);

    QImage image;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (startDecoding(&info, data, static_cast<unsigned long>(bytes.size()))) {
        const bool grey = info.out_color_space == JCS_GRAYSCALE;
        image = QImage(int(info.output_width), int(info.output_height),
                       grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        if (image.isNull() || !readLines(&info, image.bits(), image.bytesPerLine()))
            image = QImage();
    }
    jpeg_destroy_decompress(&info);
    return image;
}

} // namespace picture
