#pragma once
// Placeholder until the database layer lands.
namespace db {
class Database
{
public:
    virtual ~Database() = default;
};
} // namespace db
