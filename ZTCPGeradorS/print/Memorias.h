// Variable memory of one report request (placeholder until the report variables land).
#pragma once

class CMemorias {
public:
    CMemorias() = default;
    virtual ~CMemorias() = default;
};
