/*
 * Checks a reply body against the result schema of its method.
 */
#include "replies/result_types.hpp"

namespace tov::replies {

Result<Response, ReaderError> read_reply(Method m, std::string_view body) {
    return validate_reply(result_schema(m), body);
}

}  // namespace tov::replies
