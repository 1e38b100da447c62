#include "model/Errors.h"

#include <new>
#include <string_view>

namespace tralcon {

namespace {
std::string Substitute(std::string_view pattern, std::string_view spec, const std::string& arg) {
    std::string out(pattern);
    auto pos = out.find(spec);
    if (pos != std::string::npos)
        out.replace(pos, spec.size(), arg);
    return out;
}
} // namespace

std::string UserMessage(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "Недостаточно памяти для этой операции";
    if (dynamic_cast<const std::length_error*>(&e))
        return "Недостаточно памяти для этой операции (слишком большие данные)";
    return e.what();
}

std::string Format(const char* pattern, const std::string& arg) {
    return Substitute(pattern, "%s", arg);
}

std::string Format(const char* pattern, long long arg) {
    return Substitute(pattern, "%d", std::to_string(arg));
}

} // namespace tralcon
