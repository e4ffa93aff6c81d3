#include "defs/text_reader.h"

#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/scan.h"
#include "defs/line_source.h"
#include "defs/object_handlers.h"
#include "defs/property_path.h"
#include "defs/property_site.h"
#include "defs/registry.h"
#include "platform/platform.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "6B0F8AD9C5326B1";

constexpr uint64_t kInitialRecords = 32;

struct Indentation {
    bool blank;        // nothing but white space
    std::size_t start; // first non-blank character
    int32_t column;    // its column; a tab advances to the next multiple of 8
};

Indentation measure(const char* text, std::size_t length) {
    int32_t column = 0;
    std::size_t at = 0;
    for (; at < length && isWhitespace(text[at]); ++at)
        column = text[at] == '\t' ? column / 8 * 8 + 8 : column + 1;
    return {at == length, at, column};
}

std::size_t trimEnd(const char* text, std::size_t start, std::size_t end) {
    while (end > start && isWhitespace(text[end - 1]))
        --end;
    return end;
}

std::size_t skipBlanks(const char* text, std::size_t at, std::size_t end) {
    while (at < end && isWhitespace(text[at]))
        ++at;
    return at;
}

// Turns the separators of a header or of a message back into the colons the author wrote.
void restoreColons(char* text) {
    for (; *text; ++text)
        if (*text == kSeparator) *text = ':';
}

enum class GroupState {
    None,   // before the first header, or after a group was completed
    Header, // header read; the next indented line opens the group
    Open,   // record filled in, properties follow
};

class TextReader {
  public:
    TextReader(std::FILE* file, const char* name, ReadMode mode, const DefinitionOutput& output)
        : source_(file), name_(name), mode_(mode), output_(output) {}
    ~TextReader();

    void run();
    uint32_t fileAbstract = 0;
    uint32_t fileConcrete = 0;

  private:
    bool takeFileTypeLine();
    void beginGroup();
    bool openGroup(const Indentation& indentation);
    void fillRecord(uint32_t abstractType, uint32_t concreteType);
    void readProperty(const Indentation& indentation);
    void deliver();
    void completeGroup();
    const char* groupName() const;

    // A fault found on a line: reported from a frame "file,line: ", as every syntax error of
    // a definition file is. The frame is opened only when a fault is found, so a clean line
    // costs no frame.
    template <class Raiser> [[noreturn]] void lineFault(int32_t line, Raiser&& raiser);

    LineSource source_;
    const char* name_;
    ReadMode mode_;
    DefinitionOutput output_;
    PropertyPath path_;
    GroupState state_ = GroupState::None;
    char* pendingName_ = nullptr;   // the header's name until the record takes it
    GroupRecord localRecord_;       // ReadTrees without an output array
    GameObject localObject_;        // ReadObjects without an output array
    GroupRecord* record_ = nullptr; // the record being built (ReadTrees)
    GameObject* object_ = nullptr;  // the object being built (ReadObjects)
    bool building_ = false;         // record_ or object_ holds a group not yet handed over
    int32_t headerLine_ = 0;
    int32_t propertyLine_ = 0; // the last property line of the group
};

TextReader::~TextReader() {
    if (pendingName_) TRACKED_FREE(pendingName_);
    if (!building_) return;
    if (mode_ == ReadTrees) releaseRecord(*record_);
    if (mode_ == ReadObjects) releaseRecord(*object_);
}

template <class Raiser> void TextReader::lineFault(int32_t line, Raiser&& raiser) {
    char context[kErrorMessageSize];
    std::snprintf(context, sizeof context, "%s,%d: ", name_, line);
    tryFrame(0, context, raiser);
    FRAME_FATAL();
}

const char* TextReader::groupName() const {
    if (mode_ == ReadTrees) return record_->name;
    return object_->name;
}

void TextReader::run() {
    bool first = true;
    while (source_.next()) {
        Indentation indentation = measure(source_.text(), source_.length());
        if (indentation.blank) continue;
        if (first) {
            first = false;
            if (indentation.column > 0)
                FATAL("%s,%d: %s", name_, source_.lineNumber(), "Indentation error");
            bool typed = takeFileTypeLine();
            if (mode_ == ReadTypes) return;
            if (typed) continue;
        }
        if (indentation.column == 0) {
            beginGroup();
            continue;
        }
        if (state_ == GroupState::None)
            FATAL("%s,%d: %s", name_, source_.lineNumber(), "Indentation error");
        if (state_ == GroupState::Header && openGroup(indentation)) continue;
        readProperty(indentation);
    }
    completeGroup();
}

bool TextReader::takeFileTypeLine() {
    TypeLineScan scan = scanTypeLine(source_.text(), true);
    if (scan.fault != TypeLineFault::None) return false;
    fileAbstract = scan.abstractType;
    fileConcrete = scan.concreteType;
    return true;
}

void TextReader::beginGroup() {
    completeGroup();
    headerLine_ = source_.lineNumber();
    char* text = source_.text();
    std::size_t length = source_.length();
    if (text[0] != '[') {
        lineFault(headerLine_, [] {
            RAISE(ERROR_RECOVERABLE, "Expected group name line to begin with an opening bracket");
        });
    }
    // Only a faulty header needs a frame with the line's context: the search raises its
    // message inside one.
    std::size_t close = scanClosing(text, 0, length, ']');
    if (close == kNoPosition) lineFault(headerLine_, [&] { findClosing(text, 0, length, ']'); });
    for (std::size_t at = close + 1; at < length; ++at) {
        if (!isWhitespace(text[at]))
            lineFault(headerLine_,
                      [] { RAISE(ERROR_RECOVERABLE, "Trailing characters after group name"); });
    }
    // An empty name is copyRange's fault, reported with the line.
    if (close <= 1) lineFault(headerLine_, [&] { copyRange(text, 1, close); });
    pendingName_ = copyRange(text, 1, close);
    restoreColons(pendingName_);
    state_ = GroupState::Header;
}

// The group's first indented line may be its type line. Returns true when it was.
bool TextReader::openGroup(const Indentation& indentation) {
    int32_t line = source_.lineNumber();
    const char* text = source_.text() + indentation.start;
    uint32_t abstractType = fileAbstract;
    uint32_t concreteType = fileConcrete;
    // A line holding a separator is a property, never a type line; when the file gives both
    // types nothing else is wanted from the scan.
    if (fileAbstract && fileConcrete && std::strchr(text, kSeparator)) {
        fillRecord(abstractType, concreteType);
        state_ = GroupState::Open;
        return false;
    }
    TypeLineScan scan = scanTypeLine(text, true);
    bool typeLine = scan.fault == TypeLineFault::None;
    if (typeLine) {
        if (scan.abstractType) {
            if (fileAbstract && scan.abstractType != fileAbstract)
                FATAL("%s,%d: %s", name_, line, "Abstract type mismatch");
            abstractType = scan.abstractType;
        }
        if (scan.concreteType) {
            if (fileConcrete && scan.concreteType != fileConcrete)
                FATAL("%s,%d: %s", name_, line, "Concrete type mismatch");
            concreteType = scan.concreteType;
        }
        if (!abstractType || !concreteType) FATAL("%s,%d: Missing type information", name_, line);
    } else if (!fileAbstract || !fileConcrete) {
        // Without both types from the file, a group must say what it is.
        restoreColons(scan.token);
        char message[kErrorMessageSize];
        typeLineMessage(scan, message, sizeof message);
        FATAL("%s,%d: %s", name_, line, message);
    }
    fillRecord(abstractType, concreteType);
    state_ = GroupState::Open;
    return typeLine;
}

void TextReader::fillRecord(uint32_t abstractType, uint32_t concreteType) {
    char* name = pendingName_;
    pendingName_ = nullptr;
    if (mode_ == ReadTrees) {
        record_ = output_.trees ? &output_.trees->next() : &localRecord_;
        *record_ = GroupRecord{abstractType, concreteType, name, {}, headerLine_};
        definitionTreeCreate(record_->tree, name, name_);
        building_ = true;
        return;
    }
    object_ = output_.objects ? &output_.objects->next() : &localObject_;
    *object_ = GameObject{};
    object_->name = name;
    building_ = true;
    *object_ = gameObjectCreate(abstractType, concreteType, name);
    noteObjectPlace(*object_, name_, headerLine_);
    char context[kErrorMessageSize];
    std::snprintf(context, sizeof context, "%s,%d: %s: ", name_, headerLine_, name);
    FATAL_IN_CONTEXT(context, [&] { createObjectShell(*object_, name_); });
}

void TextReader::readProperty(const Indentation& indentation) {
    char* text = source_.text();
    std::size_t length = source_.length();
    std::size_t start = indentation.start;
    int32_t line = source_.lineNumber();
    propertyLine_ = line;
    const char* value = nullptr;
    PropertyForm form = PropertyForm::Bare;
    auto* separator = static_cast<char*>(std::memchr(text + start, kSeparator, length - start));
    if (!separator) {
        text[trimEnd(text, start, length)] = '\0';
    } else {
        std::size_t at = static_cast<std::size_t>(separator - text);
        if (at == start) {
            lineFault(line,
                      [] { RAISE(ERROR_RECOVERABLE, "%s string extraction error", "Property"); });
        }
        std::size_t keyEnd = trimEnd(text, start, at);
        std::size_t valueStart = skipBlanks(text, at + 1, length);
        if (valueStart == length) {
            form = PropertyForm::Block;
        } else {
            // An empty value before a second colon, or a colon inside the value.
            if (std::memchr(text + valueStart, kSeparator, length - valueStart)) {
                lineFault(line, [] {
                    RAISE(ERROR_RECOVERABLE, "%s string extraction error%s", "Value",
                          "\nhint: a colon inside a value is written \\:");
                });
            }
            text[trimEnd(text, valueStart, length)] = '\0';
            value = text + valueStart;
            form = PropertyForm::KeyValue;
        }
        text[keyEnd] = '\0';
    }
    PathResult pushed = path_.push(indentation.column, text + start, value, form);
    if (pushed.fault != PathFault::None) lineFault(line, [&] { raisePathFault(path_, pushed); });
    if (form != PropertyForm::Block) deliver();
}

void TextReader::deliver() {
    int32_t line = source_.lineNumber();
    if (mode_ == ReadTrees) {
        if (!insertPath(record_->tree, path_, line))
            lineFault(line, [] { RAISE(ERROR_RECOVERABLE, "Cannot insert into terminal node"); });
        return;
    }
    char context[kErrorMessageSize];
    std::snprintf(context, sizeof context, "%s,%d: %s: ", name_, line, object_->name);
    PropertySiteScope site({name_, line, object_->name, path_.text(0), context});
    if (tryFrame(0, context, [&] { interpretObjectProperty(*object_, path_, 0); }) != 0)
        FRAME_FATAL();
}

void TextReader::completeGroup() {
    if (state_ == GroupState::None) return;
    if (state_ == GroupState::Header) {
        FATAL("%s,%d: %s for %s", name_, source_.lineNumber(), "Insufficient information",
              pendingName_);
    }
    if (mode_ == ReadObjects) {
        char context[kErrorMessageSize];
        std::snprintf(context, sizeof context, "%s,%d: %s: ", name_, headerLine_, groupName());
        FATAL_IN_CONTEXT(context, [&] { completeObject(*object_); });
    }
    building_ = false;
    if (mode_ == ReadTrees) {
        if (output_.trees)
            output_.trees->commit();
        else
            releaseRecord(localRecord_);
    } else {
        if (output_.objects)
            output_.objects->commit();
        else
            releaseRecord(localObject_);
    }
    PathResult popped = path_.popAll();
    if (popped.fault != PathFault::None)
        lineFault(propertyLine_, [&] { raisePathFault(path_, popped); });
    state_ = GroupState::None;
}

} // namespace

void readTextDefinitions(const char* path, const char* name, ReadMode mode, uint32_t* abstractType,
                         uint32_t* concreteType, const DefinitionOutput& output) {
    // A directory opens like a file here but is no definition file.
    std::FILE* file = platform::isDirectory(path) ? nullptr : std::fopen(path, "rb");
    if (!file) FATAL("Failure to open file in path %s", path);
    readTextDefinitionStream(file, name, mode, abstractType, concreteType, output);
}

void readTextDefinitionStream(std::FILE* file, const char* name, ReadMode mode,
                              uint32_t* abstractType, uint32_t* concreteType,
                              const DefinitionOutput& output) {
    if (mode == ReadTrees && output.trees) output.trees->create(kInitialRecords);
    if (mode == ReadObjects && output.objects) output.objects->create(kInitialRecords);
    TextReader reader(file, name, mode, output);
    reader.run();
    *abstractType = reader.fileAbstract;
    *concreteType = reader.fileConcrete;
}

} // namespace qm
