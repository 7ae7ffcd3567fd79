// QvTextSource: a scene component that reads the text resource assets/<resource>.xml once, in
// one language (by default the device's), into a table from text keys to texts, and answers
// lookups by key or by position. It reads lazily: the first lookup (or Init) fills the table;
// ChangeLanguage and Init(true) read it again and replace the whole table. A read that fails is
// logged as an error, leaves the source uninitialised and is tried again by the next lookup;
// nothing is thrown. Main thread only.
#pragma once

#include <concepts>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "localization/TextKey.h"
#include "localization/TextTable.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps::QvTools {

class QvTextSource : public Component {
public:
    using Key = TextKey;

    // Configuration (scene data).
    std::string resource;                   // name of the text resource, without ".xml"
    std::string language;                   // language code in use
    bool runtimeLanguageDefinition = true;  // take the language from the device at every read

    // Reads the resource unless it has been read already and `forced` is false.
    void Init(bool forced = false);

    // The text for the key made of `key` followed by `moreKeys` (just `key` when there are none).
    // A missing key logs an error and gives "". The reference stays valid until the table is
    // read again (Init(true), ChangeLanguage); copy it to keep it longer.
    const std::string& GetLocalText(std::string_view key,
                                    std::span<const std::string_view> moreKeys);
    const std::string& GetLocalText(std::string_view key,
                                    std::initializer_list<std::string_view> moreKeys = {});
    const std::string& GetLocalText(std::string_view key, const std::vector<std::string>& moreKeys);
    // A whole key (only a Key itself binds here; strings take the overloads above).
    template <std::same_as<Key> K>
    const std::string& GetLocalText(const K& key) {
        return LookupKey(key);
    }
    // The text of the index-th entry in the table's order; "" when index is out of [0, KeysTotal).
    const std::string& GetLocalText(int index);

    // Number of entries; 0 before the first successful read.
    int KeysTotal() const;

    // Switches to another language code and reads the table again. An unknown code is logged
    // and ends up as "EN"; with runtimeLanguageDefinition set the device language wins anyway.
    void ChangeLanguage(std::string other);

    bool inited() const { return inited_; }
    const std::vector<std::string>& extraKeys() const { return extraKeys_; }
    const std::vector<std::string>& languageCodes() const { return languageCodes_; }
    // The table; absent until the first successful read.
    const TextTable* dictionary() const { return dictionary_ ? &*dictionary_ : nullptr; }

    // The folder the resource is read from; empty (the default) means the engine's asset root.
    void SetAssetRoot(std::filesystem::path root) { assetRoot_ = std::move(root); }
    // assets/<resource>.xml under the folder above; empty when there is no folder to read from.
    std::filesystem::path ResourcePath() const;

    // A template so that a source derived from this one lists these fields in its own Reflect.
    template <typename Builder>
    static void Reflect(Builder& t) {
        t.Field("resource", &QvTextSource::resource);
        t.Field("language", &QvTextSource::language);
        t.Field("runtimeLanguageDefinition", &QvTextSource::runtimeLanguageDefinition);
    }

private:
    const std::string& Lookup(const TextKeyView& key);
    const std::string& LookupKey(const Key& key);
    std::string KeyText(const TextKeyView& key) const;

    std::optional<TextTable> dictionary_;
    std::vector<std::string> extraKeys_;
    std::vector<std::string> languageCodes_;
    bool inited_ = false;
    std::filesystem::path assetRoot_;
};

}  // namespace ps::QvTools
