#pragma once
// Declarations of the net types, for headers that only pass them around.

namespace net {

struct FilePart;
struct HTTPRequest;
struct HTTPResponse;
struct HTTPError;
struct HTTPResult;
class HTTPTask;
class HTTPClient;
class FormEncoding;
class Reachability;

} // namespace net
