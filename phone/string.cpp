// The platform string: Latin-1 text with a backwards search and truncation.
#include "phone/phone.h"

QString::QString(const char* latin1) : text(latin1 ? latin1 : "") {}

QString QString::fromLatin1(const char* latin1) { return QString(latin1); }

int QString::findRev(const char* latin1) const {
    std::size_t at = text.rfind(latin1 ? latin1 : "");
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

void QString::truncate(unsigned int newLength) {
    if (newLength < text.size()) text.resize(newLength);
}
