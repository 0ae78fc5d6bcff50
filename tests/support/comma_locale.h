#pragma once
// The process's C locale switched to one that writes a decimal comma, for tests of texts that must not
// follow it.

#include <clocale>
#include <string>

namespace moxa {

/// Switches every category of the C locale to the first installed one with a decimal comma, and back
/// to the locale before when it goes.
class Comma_locale {
public:
    Comma_locale() : _before(std::setlocale(LC_ALL, nullptr)) {
        // The names of glibc, then those of the Windows runtimes.
        for (const char* candidate :
             {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "German_Germany.1252", "de-DE", "fr-FR"})
            if (std::setlocale(LC_ALL, candidate) != nullptr) {
                _name = candidate;
                return;
            }
    }
    ~Comma_locale() { std::setlocale(LC_ALL, _before.c_str()); }
    Comma_locale(const Comma_locale&) = delete;
    Comma_locale& operator=(const Comma_locale&) = delete;

    /// The locale switched to; null when this machine has none with a decimal comma.
    const char* name() const { return _name; }

private:
    std::string _before;
    const char* _name = nullptr;
};

} // namespace moxa
