// Replies a server should never send, handled without a redis-server: the back end talks to a
// socket that holds fixed bytes.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "platform/remote_db/backend.h"
#include "platform/remote_db/scripted_replies.h"

namespace wyr::remote_db {
namespace {

detail::Config redisConfig() {
    Settings s;
    s.stats = "redis://127.0.0.1:6379";
    s.redisProxy = RedisProxy::No;
    s.commandTimeoutMs = 2000;
    return std::get<detail::Config>(detail::parseConfig(s));
}

// A SCAN that lists what is not a key below the node (an array or a number for a key, a key of
// another node or program, one shorter than the prefix): those are left out and the tree holds
// what is really there. A key shorter than the prefix used to throw std::out_of_range out of
// the worker thread, which ended the game.
TEST(RedisReplies, TreeKeepsOnlyKeysBelowTheNode) {
    const std::string hash = "*2\r\n$4\r\nleft\r\n$1\r\n3\r\n";
    const struct {
        const char* name;
        std::string scan;
    } cases[] = {
        {"an array for a key", "*2\r\n$1\r\n0\r\n*2\r\n$7\r\nwyr:q/1\r\n*0\r\n"},
        {"an integer for a key", "*2\r\n$1\r\n0\r\n*2\r\n:7\r\n$7\r\nwyr:q/1\r\n"},
        {"keys outside the node",
         "*2\r\n$1\r\n0\r\n*4\r\n$2\r\nwy\r\n$7\r\nwyr:q/1\r\n$6\r\nwyr:qq\r\n$5\r\nother\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        detail::Request tree;
        tree.kind = detail::Request::Kind::Tree;
        tree.path = "q";
        // HGETALL of the node itself (empty), then of q/1.
        ASSERT_TRUE(testing::runOverReplies(redisConfig(), {&tree}, c.scan + "*0\r\n" + hash));
        ASSERT_TRUE(tree.ok) << tree.error;
        ASSERT_EQ(tree.snapshot.children().size(), 1u);
        EXPECT_EQ(tree.snapshot.child("1").childValue("left"), 3);
    }
}

}  // namespace
}  // namespace wyr::remote_db
