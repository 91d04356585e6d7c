// Storage and lookups of the generated content tables.
//
// Each table is a row class T (a plain record whose first field is `key`) with a static
// `T::InitData()` that makes the table current: it builds every row from constants in code the
// first time it is called and again whenever the language name differs from the one the rows were
// built for (tables with texts per language follow a change of language that way). Every lookup
// calls InitData first, so a row pointer is valid until the table's next rebuild; no reader keeps
// one across a change of language.
//
// InitData of a row class is written as:
//     if (!ConfigDataTemplate<T>::beginBuild()) return;   // current: nothing to do
//     for (each row, in the table's order) ConfigDataTemplate<T>::addRow(new T{...});
//
// Engine thread only; nothing is locked. Nothing reads a table during static initialisation.
#pragma once

#include "game/shell/ConfigLanguageSetting.h"

#include <map>
#include <string>
#include <vector>

template <class T> class ConfigDataTemplate {
  public:
    ConfigDataTemplate() = delete;

    // Rows by key, in byte-wise key order. The map owns its rows: they are deleted by the next
    // rebuild and, at process exit, with the map.
    class RowMap : public std::map<std::string, T*> {
      public:
        RowMap() = default;
        RowMap(const RowMap&) = delete;
        RowMap& operator=(const RowMap&) = delete;
        ~RowMap() { deleteRows(); }
        void deleteRows() {
            for (auto& entry : *this)
                delete entry.second;
            this->clear();
        }
    };

    static RowMap mapdata;
    // The result list of the last Lis call (not owning).
    static std::vector<T*> arr;
    // The language name the rows were built for; "None" until the first build.
    static std::string lastLoadLanguage;
    // True while the rows are built and match lastLoadLanguage.
    static bool isInstance;

    // Makes the table current, then answers whether it holds the key.
    static bool hasKey(const std::string& key) {
        T::InitData();
        return mapdata.find(key) != mapdata.end();
    }

    // Makes the table current, then answers the key's row, or null.
    static T* getRow(const std::string& key) {
        T::InitData();
        auto it = mapdata.find(key);
        return it == mapdata.end() ? nullptr : it->second;
    }

    // Fills arr with every row whose key followed by ":" begins with the prefix (":" appended to
    // the prefix when missing), in key order: Lis("Common") gives the "Common:" rows, a full key
    // gives that one row. The list is replaced by the next Lis call or rebuild: copy, do not keep.
    static std::vector<T*>* Lis(std::string prefix) {
        T::InitData();
        arr.clear();
        if (prefix.empty() || prefix.back() != ':') prefix += ':';
        for (auto& entry : mapdata) {
            const std::string& key = entry.first;
            // key + ":" begins with prefix, without building that string.
            bool match = prefix.size() <= key.size()
                             ? key.compare(0, prefix.size(), prefix) == 0
                             : prefix.size() == key.size() + 1 && prefix.compare(0, key.size(), key) == 0;
            if (match) arr.push_back(entry.second);
        }
        return &arr;
    }

    // Steps of InitData before the rows are made. Answers false when the table is current;
    // otherwise drops the old rows, records the language name and answers true.
    static bool beginBuild() {
        const std::string language = ConfigLanguageSetting::instance()->getCurLanguageName();
        if (language != lastLoadLanguage) isInstance = false;
        if (isInstance) return false;
        arr.clear();
        mapdata.deleteRows();
        lastLoadLanguage = language;
        isInstance = true;
        return true;
    }

    // Whether the table builds its Chinese text set (valid after beginBuild answered true).
    static bool buildsChinese() { return lastLoadLanguage == "Chinese"; }

    // Inserts a row made by InitData; on a repeated key the first row stays and this one is freed.
    static void addRow(T* row) {
        if (!mapdata.emplace(row->key, row).second) delete row;
    }
};

template <class T> typename ConfigDataTemplate<T>::RowMap ConfigDataTemplate<T>::mapdata;
template <class T> std::vector<T*> ConfigDataTemplate<T>::arr;
template <class T> std::string ConfigDataTemplate<T>::lastLoadLanguage = "None";
template <class T> bool ConfigDataTemplate<T>::isInstance = false;
