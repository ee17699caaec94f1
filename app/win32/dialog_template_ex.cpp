/*
 * Serialises a dialog template into the flat run of 16-bit words that the dialog manager parses by
 * position. BuildDialogTemplateEx writes the header, the font if there is one, then the controls,
 * all through one TemplateWriter that appends to a single buffer. No field carries a tag, so the
 * order and width of each write is the format itself.
 */
#include "app/win32/dialog_template_ex.h"

#include <string>

namespace lk {

namespace {

class TemplateWriter {
public:
    void Word(WORD value) { words_.push_back(value); }
    void Dword(DWORD value) {
        // Low word first, as a DWORD lies in memory: 0x00010002 becomes 0x0002, 0x0001.
        Word(static_cast<WORD>(value & 0xFFFF));
        Word(static_cast<WORD>(value >> 16));
    }
    void Short(std::int16_t value) { Word(static_cast<WORD>(value)); }
    void Byte(BYTE low, BYTE high) { Word(static_cast<WORD>(low | (high << 8))); }
    void Rect(const DialogUnitRect& bounds) {
        Short(bounds.x);
        Short(bounds.y);
        Short(bounds.cx);
        Short(bounds.cy);
    }
    // A NUL-terminated UTF-16 string; an empty text is the lone NUL.
    void Text(const char* ansi) {
        // The -1 makes the length include the NUL. A failed conversion gives 0 and still writes a
        // lone NUL, so the fields after it keep their place.
        const int length = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
        std::wstring wide(length > 0 ? static_cast<std::size_t>(length) : 1, L'\0');
        if (length > 0) {
            MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide.data(), length);
        }
        for (const wchar_t unit : wide) {
            Word(static_cast<WORD>(unit));
        }
    }
    void AlignToDword() {
        // A 15-word header and the caption "Tag" with its NUL make 19 words; one zero word moves
        // the control to word 20, byte 40.
        if (words_.size() % 2 != 0) {
            Word(0);
        }
    }
    std::vector<WORD> Take() { return std::move(words_); }

private:
    std::vector<WORD> words_;
};

}  // namespace

std::vector<WORD> BuildDialogTemplateEx(const DialogTemplate& dialogTemplate) {
    TemplateWriter out;
    out.Word(1);       // version of the extended format
    out.Word(0xFFFF);  // its signature
    out.Dword(0);      // help id
    out.Dword(dialogTemplate.exStyle);
    out.Dword(dialogTemplate.style);
    out.Word(static_cast<WORD>(dialogTemplate.controls.size()));
    out.Rect(dialogTemplate.bounds);
    out.Word(0);  // no menu
    out.Word(0);  // the dialog manager's own window class
    out.Text(dialogTemplate.caption);
    // The reader expects font fields only when this style bit is set; written without it, they
    // would be read as the first control.
    if ((dialogTemplate.style & DS_SETFONT) != 0) {
        out.Word(dialogTemplate.font.pointSize);
        out.Word(dialogTemplate.font.weight);
        out.Byte(dialogTemplate.font.italic ? 1 : 0, dialogTemplate.font.charset);
        out.Text(dialogTemplate.font.typeface);
    }
    for (const DialogControlTemplate& control : dialogTemplate.controls) {
        out.AlignToDword();
        out.Dword(0);  // help id
        out.Dword(control.exStyle);
        out.Dword(control.style);
        out.Rect(control.bounds);
        out.Dword(control.id);
        out.Text(control.className);
        out.Text(control.text);
        out.Word(0);  // no creation data
    }
    return out.Take();
}

}  // namespace lk
