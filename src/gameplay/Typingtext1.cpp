// Typed-out text. The label's text is counted in 16-bit units, the way our text widgets count, so
// a character outside the basic plane takes two steps.
#include "gameplay/Typingtext1.h"

#include "platform/ui/UI.h"

using namespace kx;

// The label's text has to be saved before ShowText starts, because its first step blanks the
// label. With no Text on the object, FullText keeps the value it already had.
void Typingtext1::Start() {
    if (PlayButton) PlayButton->SetActive(false);
    if (auto* label = GetComponent<Text>()) FullText = label->text;
    StartCoroutine(ShowText());
}

// Each pass shows a prefix one unit longer, starting from the empty one. "Hi" gives "", "H", "Hi",
// and the button appears on the fourth pass, so the full text also stays up for one Delay first.
// Empty text still waits once.
Co Typingtext1::ShowText() {
    const std::u16string units = ToUnits(FullText);
    for (size_t i = 0;; ++i) {
        if (i > units.size()) {
            if (PlayButton) PlayButton->SetActive(true);
            co_return;
        }
        CurrentText = FromUnits(units.substr(0, i));
        if (auto* label = GetComponent<Text>()) label->text = CurrentText;
        co_await wait_seconds(Delay);
    }
}

// Decodes UTF-8 to UTF-16. A bad sequence yields U+FFFD and skips one byte only, so decoding picks
// up again at the next valid lead byte.
std::u16string Typingtext1::ToUnits(const std::string& s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c >> 4) == 0xE) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
            cp = c & 0x07;
        } else {
            len = 0;  // a stray continuation or invalid lead byte
        }
        // Checked before the continuation bytes are read, so a sequence cut off by the end of the
        // string is never read past it.
        if (len == 0 || i + len > s.size()) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        bool ok = true;
        // Each continuation byte adds six low bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        for (size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

// Re-encodes a prefix that may end between the two halves of a pair. That step shows U+FFFD, and
// the next one replaces it with the whole character.
std::string Typingtext1::FromUnits(const std::u16string& u) {
    std::string out;
    auto put = [&out](char32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    };
    for (size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            put(0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00));
            // The low half was consumed with the high one; without this step it would also come
            // out as U+FFFD.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            put(0xFFFD);  // half a pair: the text is cut mid-character
        } else {
            put(c);
        }
    }
    return out;
}

// A FullText value set through this field is typed out only when the object has no Text, since
// Start otherwise overwrites it.
void Typingtext1::Reflect(TypeBuilder<Typingtext1>& t) {
    t.field("PlayButton", &Typingtext1::PlayButton)
        .field("Delay", &Typingtext1::Delay)
        .field("FullText", &Typingtext1::FullText)
        .field("CurrentText", &Typingtext1::CurrentText);
}
KX_REGISTER(Typingtext1, kx::Behaviour)
