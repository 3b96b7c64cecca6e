// What --db names, and what of it may be shown.
#include <gtest/gtest.h>

#include "app/scoreboard/DatabaseAddress.h"

namespace {

using namespace app::scoreboard;

TEST(DatabaseAddress, AFileUnlessItHasTheFormOfAnAddress) {
    const std::pair<std::string, std::optional<DatabaseKind>> cases[] = {
        {"boards.sqlite", DatabaseKind::SqliteFile},
        {"/srv/boards/b.sqlite", DatabaseKind::SqliteFile},
        {"./postgresql://x", DatabaseKind::SqliteFile},  // a path that starts like one is still a path
        {"1ab://x", DatabaseKind::SqliteFile},           // a scheme starts with a letter
        {"postgresql://u@h/db", DatabaseKind::Postgres},
        {"postgres://h/db", DatabaseKind::Postgres},
        {"PostgreSQL://h/db", DatabaseKind::Postgres},
        {"mysql://h/db", std::nullopt},
        {"sqlite://b.sqlite", std::nullopt},
        {"postgresql+ssl://h/db", std::nullopt},
    };
    for (const auto& [db, kind] : cases) EXPECT_EQ(KindOf(db), kind) << db;
}

TEST(DatabaseAddress, APasswordIsNeverShown) {
    const std::pair<std::string, std::string> cases[] = {
        {"postgresql://ann:pw@host/db", "postgresql://ann:***@host/db"},
        {"postgresql://ann:p%40w@host:5432/db?sslmode=require", "postgresql://ann:***@host:5432/db?sslmode=require"},
        {"postgresql://ann@host/db?password=pw&sslmode=require", "postgresql://ann@host/db?password=***&sslmode=require"},
        {"postgresql://host/db?sslmode=require&password=pw", "postgresql://host/db?sslmode=require&password=***"},
        {"postgresql://ann@host/db", "postgresql://ann@host/db"},
        {"postgresql://host:5432/db", "postgresql://host:5432/db"},
        {"/data/b:c@d.sqlite", "/data/b:c@d.sqlite"},
    };
    for (const auto& [db, shown] : cases) EXPECT_EQ(WithoutPassword(db), shown) << db;
}

}  // namespace
