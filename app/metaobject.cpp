// Meta-object support of MyApplication, written by hand: its class name, its
// meta object (superclass ZApplication) in the platform's object dictionary,
// and tr().
#include <cstring>

#include "app/brelko.h"

const char* MyApplication::className() const { return "MyApplication"; }

void MyApplication::initMetaObject() {
    if (std::strcmp(ZApplication::className(), "ZApplication") != 0)
        badSuperclassWarning("MyApplication", "ZApplication");
    staticMetaObject();
}

QMetaObject* MyApplication::staticMetaObject() {
    if (QMetaObject* existing = QObjectDictionary::find("MyApplication")) return existing;
    ZApplication::staticMetaObject();
    return QMetaObject::create("MyApplication", "ZApplication");
}

QString MyApplication::tr(const char* text) { return tr(text, nullptr); }

QString MyApplication::tr(const char* text, const char* comment) {
    QApplication* app = QApplication::instance();
    return app ? app->translate("MyApplication", text, comment) : QString::fromLatin1(text);
}

// Takes the meta object out of the dictionary at exit.
static QMetaObjectCleanUp cleanUpMyApplication("MyApplication");
