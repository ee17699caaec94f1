/*
 * Decides whether one read can fill the template, and with what. FillTemplate sets the ID, then
 * picks each record the template asks for and has TagTextFault check it. The first failure leaves
 * through Refused with an outcome set, which the caller must test before using the values.
 */
#include "app/output/tag_values.h"

#include <algorithm>
#include <cctype>

#include "app/output/tag_text_check.h"

namespace lk {

namespace {

bool SameLetters(const std::string& a, const std::string& b) {
    // The four-iterator std::equal gives false for different lengths; the casts are needed because
    // std::tolower is undefined for negative values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Language tags are compared without case, and "de" also takes "de-CH".
bool OfLanguage(const NdefText& text, const std::string& language) {
    // The hyphen must follow at once, so "de" takes "de-CH" but not "den", and "de-CH" does not
    // take a plain "de".
    return SameLetters(text.language, language) ||
           (text.language.size() > language.size() && text.language[language.size()] == '-' &&
            SameLetters(text.language.substr(0, language.size()), language));
}

// The language is a preference: without a match the first record is used, and nullptr means there
// are no Text records. The result points into `content`.
const NdefText* ChosenText(const NdefContent& content, const std::string& language) {
    if (content.texts.empty()) {
        return nullptr;
    }
    if (!language.empty()) {
        const auto match =
            std::find_if(content.texts.begin(), content.texts.end(),
                         [&](const NdefText& text) { return OfLanguage(text, language); });
        if (match != content.texts.end()) {
            return &*match;
        }
    }
    return &content.texts.front();
}

TagFill Refused(TagFill fill, const char* outcome, std::string reason) {
    fill.outcome = outcome;
    fill.reason = std::move(reason);
    return fill;
}

}  // namespace

TagFill FillTemplate(const OutputPolicy& policy, const std::string& id, const NdefContent* ndef) {
    TagFill fill;
    fill.values.id = id;
    const OutputTemplate& outputTemplate = policy.outputTemplate;
    // A template with only {id} ends here, so neither a null `ndef` nor a fault in the message
    // stops it.
    if (!outputTemplate.UsesText() && !outputTemplate.UsesUri()) {
        return fill;
    }
    if (ndef == nullptr) {
        return Refused(fill, "no-record", "this reader reads no NDEF records for {text} or {uri}");
    }
    if (!ndef->fault.empty()) {
        return Refused(fill, "refused", ndef->fault);
    }
    const auto maxLength = static_cast<std::size_t>(policy.ndefMaxLength);
    if (outputTemplate.UsesText()) {
        const NdefText* text = ChosenText(*ndef, policy.ndefLanguage);
        if (text == nullptr) {
            return Refused(fill, "no-record", "the tag has no Text record");
        }
        if (std::string fault = TagTextFault(text->text, maxLength, "text"); !fault.empty()) {
            return Refused(fill, "refused", fault);
        }
        fill.values.text = text->text;
    }
    // Only the first URI record counts. If it fails, the values may already hold the text, but the
    // outcome still stops the read.
    if (outputTemplate.UsesUri()) {
        if (ndef->uris.empty()) {
            return Refused(fill, "no-record", "the tag has no URI record");
        }
        if (std::string fault = TagTextFault(ndef->uris.front(), maxLength, "URI");
            !fault.empty()) {
            return Refused(fill, "refused", fault);
        }
        fill.values.uri = ndef->uris.front();
    }
    return fill;
}

}  // namespace lk
