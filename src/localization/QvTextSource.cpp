/*
 * Resolves text keys and positions to strings held in one table that is loaded on demand. The key
 * overloads wrap their arguments in a view key and meet in Lookup, which calls Init while nothing
 * is loaded and then probes the table. Init replaces the table and its lists together after a good
 * read. Whenever inited_ is set, dictionary_ holds a table.
 */
#include "localization/QvTextSource.h"

#include <algorithm>

#include "localization/LanguageCodes.h"
#include "localization/TextResource.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace ps::QvTools {

namespace {

// One static string, so a lookup that fails can still return a reference that outlives the call.
const std::string& NoText() {
    static const std::string empty;
    return empty;
}

// Views of a list of strings, on the stack for the usual handful of extra parts.
class PartViews {
public:
    // The views point into the caller's strings, which must outlive this object. Eight parts still
    // fit inline_; a ninth sends all of them to heap_.
    explicit PartViews(std::span<const std::string> parts) {
        if (parts.size() > kInline)
            heap_.assign(parts.begin(), parts.end());
        else
            std::copy(parts.begin(), parts.end(), inline_);
        size_ = parts.size();
    }
    std::span<const std::string_view> span() const {
        return heap_.empty() ? std::span<const std::string_view>(inline_, size_)
                             : std::span<const std::string_view>(heap_);
    }

private:
    static constexpr std::size_t kInline = 8;
    std::string_view inline_[kInline];
    std::vector<std::string_view> heap_;
    std::size_t size_ = 0;
};

}  // namespace

std::filesystem::path QvTextSource::ResourcePath() const {
    std::filesystem::path root = assetRoot_;
    if (root.empty()) {
        if (const Engine* current = Engine::Current()) root = current->assetRoot();
    }
    if (root.empty()) return {};
    return root / (resource + ".xml");
}

void QvTextSource::Init(bool forced) {
    if (inited_ && !forced) return;
    inited_ = false;
    if (runtimeLanguageDefinition) language = DeviceLanguageCode();

    const std::filesystem::path file = ResourcePath();
    auto content = file.empty()
                       ? tl::expected<TextResourceContent, std::string>(
                             tl::unexpect, "\"" + resource + "\": no asset folder to read it from")
                       : ReadTextResource(file, language);
    if (!content) {
        // Nothing usable was read: the old table goes as well, so no lookup mixes languages.
        dictionary_.reset();
        log::Error("Не удалось загрузить ресурс локализации {}", content.error());
        return;
    }
    // Reached only after a successful read, so after a failed one these two lists still describe
    // the last good table.
    languageCodes_ = std::move(content->languageCodes);
    extraKeys_ = std::move(content->extraKeys);
    // The reader reports the language it really used: a code that is no column of the first entry
    // comes back as the default one.
    language = std::move(content->language);
    dictionary_ = std::move(content->table);
    inited_ = true;
}

const std::string& QvTextSource::GetLocalText(std::string_view key,
                                              std::span<const std::string_view> moreKeys) {
    return Lookup(TextKeyView{key, moreKeys});
}

const std::string& QvTextSource::GetLocalText(std::string_view key,
                                              std::initializer_list<std::string_view> moreKeys) {
    return Lookup(
        TextKeyView{key, std::span<const std::string_view>(moreKeys.begin(), moreKeys.size())});
}

const std::string& QvTextSource::GetLocalText(std::string_view key,
                                              const std::vector<std::string>& moreKeys) {
    // Must live until Lookup returns; the result points into the table or the static empty string,
    // not into these views.
    const PartViews views(moreKeys);
    return Lookup(TextKeyView{key, views.span()});
}

const std::string& QvTextSource::LookupKey(const Key& key) {
    const auto& parts = key.parts();
    // A view key needs a first part, so a key without parts is reported here. The read is still
    // attempted, and when it fails its own error is the only one logged.
    if (parts.empty()) {
        if (!inited_) Init(false);
        if (inited_) log::Error("Не найден ключ локализации: {}", key.ToString());
        return NoText();
    }
    const PartViews views(std::span<const std::string>(parts).subspan(1));
    return Lookup(TextKeyView{parts.front(), views.span()});
}

const std::string& QvTextSource::GetLocalText(int index) {
    // Loading comes before the range check because KeysTotal is 0 until a table exists.
    if (!inited_) Init(false);
    if (!inited_ || index < 0 || index >= KeysTotal()) return NoText();
    return dictionary_->at(static_cast<std::size_t>(index)).second;
}

int QvTextSource::KeysTotal() const {
    return dictionary_ ? static_cast<int>(dictionary_->size()) : 0;
}

void QvTextSource::ChangeLanguage(std::string other) {
    if (std::find(languageCodes_.begin(), languageCodes_.end(), other) == languageCodes_.end()) {
        log::Info("Язык сменён на неизвестый, будет использован язык по умолчанию.");
    }
    // Without this, Init(false) would return at once and keep the old table.
    inited_ = false;
    language = std::move(other);
    Init(false);
}

const std::string& QvTextSource::Lookup(const TextKeyView& key) {
    if (!inited_) {
        Init(false);
        // The failed read has been reported; this lookup yields no text.
        if (!inited_) return NoText();
    }
    if (const std::string* text = dictionary_->Find(key)) return *text;
    log::Error("Не найден ключ локализации: {}", KeyText(key));
    return NoText();
}

// Builds an owning key just for the log message, so only a failed lookup pays for these copies.
std::string QvTextSource::KeyText(const TextKeyView& key) const {
    std::vector<std::string> parts;
    parts.reserve(1 + key.more.size());
    parts.emplace_back(key.first);
    parts.insert(parts.end(), key.more.begin(), key.more.end());
    return Key(std::move(parts)).ToString();
}

}  // namespace ps::QvTools
