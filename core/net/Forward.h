#pragma once
// Declarations of the request clients' types, for headers that only pass them around.

struct QMRequestFailure;
class QMWebInstance;
class TJRequestManager;
