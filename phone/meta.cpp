// Meta objects and the object dictionary: the class name and superclass of
// each object class, registered by name for the life of the program.
#include <map>

#include "config/log.h"
#include "phone/phone.h"

namespace {

// Constructed on first use; every QMetaObjectCleanUp uses it in its
// constructor, so it outlives them all at exit.
std::map<std::string, QMetaObject*>& dictionary() {
    static std::map<std::string, QMetaObject*> classes;
    return classes;
}

}  // namespace

QMetaObject* QObjectDictionary::find(const char* className) {
    auto it = dictionary().find(className);
    return it == dictionary().end() ? nullptr : it->second;
}

QMetaObject::QMetaObject(const char* className, const char* superclassName, QMetaObject* superclass)
    : name(className), superName(superclassName ? superclassName : ""), super(superclass) {}

QMetaObject* QMetaObject::create(const char* className, const char* superclassName) {
    if (QMetaObject* existing = QObjectDictionary::find(className)) return existing;
    QMetaObject* superclass = superclassName ? QObjectDictionary::find(superclassName) : nullptr;
    QMetaObject* meta = new QMetaObject(className, superclassName, superclass);
    dictionary()[className] = meta;
    return meta;
}

QMetaObjectCleanUp::QMetaObjectCleanUp(const char* className) : name(className) { dictionary(); }

QMetaObjectCleanUp::~QMetaObjectCleanUp() {
    auto it = dictionary().find(name);
    if (it != dictionary().end()) {
        delete it->second;
        dictionary().erase(it);
    }
}

QMetaObject* QObject::staticMetaObject() {
    if (QMetaObject* existing = QObjectDictionary::find("QObject")) return existing;
    return QMetaObject::create("QObject", nullptr);
}

void QObject::badSuperclassWarning(const char* className, const char* superclassName) {
    logErr(
        "Warning: the meta-object code of %s was made for base class %s, "
        "which it no longer has; regenerate it\n",
        className, superclassName);
}

static QMetaObjectCleanUp cleanUpQObject("QObject");
