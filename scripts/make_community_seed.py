#!/usr/bin/env python3
"""Writes kestrel-services' community seed, services/seed/community.json: users with avatars,
channels with covers, a few hundred posts (text, one to nine pictures, voice clips, topics,
mentions, links, emoticon codes and action links), comments with replies, likes, follows,
bookmarks and channel memberships. The pictures and clips it names are drawn at build time by
make_community_media.py. Run it by hand after changing it; the same script always writes the
same file.
"""

import json
import os
import random
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_community_media as media  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "services", "seed", "community.json")

# The address that makes a link in a post an action link (docs/decisions.md).
ACTION_PREFIX = "https://bbs.kestrel.example/action?action="
NOW = 1797163200  # 2026-12-13 12:00 UTC: the newest post is a little older
POST_COUNT = 240

USERS = [
    # uid, nickname, account, token, exp, level, intro, location
    (1001, "青鸟", "player1", "seed-token-player1", "120", "3", "霜庭旧梦老玩家，偶尔画画", "杭州"),
    (1002, "Kestrel Fan", "player2", "seed-token-player2", "15", "1", "Here for the screenshots.", "Shanghai"),
    (1003, "红隼一号", "kestrel01", None, "40", "2", "组队请私信", "北京"),
    (1004, "红隼二号", "kestrel02", None, "260", "5", "攻略组成员", "广州"),
    (1005, "小雪", "玩家小雪", None, "8", "1", "新人报到", "成都"),
    (1006, "无手机", "nophone01", None, "0", "1", None, None),
    (1007, "霜庭守夜人", None, None, "880", "8", "每晚十点守在寒川", "南京"),
    (1008, "星野旅人", None, None, "430", "6", "收集全图鉴中", "武汉"),
    (1009, "阿喵今天也在肝", None, None, "95", "2", "肝帝，也是猫奴", "深圳"),
    (1010, "Mira", None, None, "310", "5", "Cosplay & photos", "Hong Kong"),
    (1011, "老K攻略组", None, None, "1520", "10", "每周更新副本攻略", "西安"),
    (1012, "一只咸鱼", None, None, "12", "1", "躺平中", "厦门"),
    (1013, "月下听风", None, None, "640", "7", "配音爱好者", "苏州"),
    (1014, "官方小助手", None, None, "9999", "15", "Kestrel 官方账号", "Kestrel"),
    (1015, "画画的北北", None, None, "720", "7", "同人画手，约稿暂停", "长沙"),
    (1016, "路过的剑客", None, None, "55", "2", "一剑一江湖", "重庆"),
]

# Players whom only the hot people page knows (no posts, likes, follows or channels), so that
# its first group has a second page of 20. They are added after every random draw: the rest of
# the seed stays as it was without them. uid, nickname, exp, level, intro, location.
HOT_PLAYERS = [
    (1017, "寒川的风", "410", "6", "截图党，只拍风景", "哈尔滨"),
    (1018, "青衫客", "275", "5", "剑客一枚", "扬州"),
    (1019, "糯米团子", "66", "2", "萌新求带", "无锡"),
    (1020, "夜航船", "930", "9", "夜猫子团长", "宁波"),
    (1021, "白露为霜", "505", "6", "霜庭旧梦剧情党", "洛阳"),
    (1022, "Leo", "190", "4", "PVP only", "Singapore"),
    (1023, "橘子汽水", "38", "2", "钓鱼爱好者", "福州"),
    (1024, "听雪楼主", "1210", "10", "公会「听雪楼」会长", "天津"),
    (1025, "半夏", "350", "5", "家园设计师", "昆明"),
    (1026, "北极星", "615", "7", "星野图鉴收集者", "大连"),
    (1027, "小林同学", "22", "1", "刚满三十级", "合肥"),
    (1028, "云中鹤", "780", "8", "副本数据统计", "贵阳"),
    (1029, "奶茶三分糖", "140", "3", "奶妈专业户", "南昌"),
    (1030, "Aki", "260", "5", "Cosplay 摄影", "Taipei"),
    (1031, "石头剪刀布", "85", "2", "随缘玩家", "兰州"),
    (1032, "晚风", "470", "6", "配音练习中", "青岛"),
]

PROFILES = [
    # uid, sex, birth, background
    (1001, 2, "694224000", 0), (1002, 1, "757382400", 1), (1007, 1, "631152000", 2),
    (1010, 2, "820454400", 3), (1013, 2, "725846400", 0), (1015, 2, "852076800", 1),
]

# Channels without posts of their own, so that the ranking has two pages of every list:
# (title, category), created by 1016, less clicked than the channels above.
MORE_CHANNELS = [
    ("寒川副本开荒", 1), ("PVP竞技场", 1), ("装备打造研究所", 1), ("宠物图鉴", 1), ("剧情考据党", 1),
    ("公会招募", 1), ("家园设计", 1), ("萌新答疑", 1), ("日常任务速通", 1), ("新服晨星", 1), ("时装搭配", 1),
    ("战场指挥部", 1), ("钓鱼与烹饪", 1), ("副本数据统计", 1), ("职业平衡讨论", 1), ("怀旧服", 1),
    ("截图大赛", 2), ("手办开箱", 2), ("同人小说", 2), ("版本前瞻", 3), ("客服答疑", 3),
    ("午夜闲聊", 4), ("上班摸鱼", 4), ("城市玩家会", 4),
]

CATEGORIES = [(1, "游戏讨论", 3), (2, "同人创作", 5), (3, "官方", 8), (4, "生活闲聊", 6)]

CHANNELS = [
    # id, title, description, category, creator, allow posting, clicks
    (1, "新手村", "新玩家的交流频道", 1, 1014, 1, 12345),
    (2, "攻略心得", "分享你的通关技巧", 1, 1011, 1, 980),
    (3, "霜庭旧梦", "资料片「寒川」讨论区：剧情、副本与外观", 1, 1007, 1, 56120),
    (4, "星野奇谈", "星野的地图、图鉴和彩蛋", 1, 1008, 1, 23876),
    (5, "同人画廊", "画作、手办与 Cosplay，转载请注明作者", 2, 1015, 1, 18420),
    (6, "音乐与配音", "翻唱、配音和游戏原声", 2, 1013, 1, 4310),
    (7, "组队大厅", "找队友、找公会、约副本", 1, 1003, 1, 30215),
    (8, "官方公告", "版本更新、活动与维护公告", 3, 1014, 0, 88100),
]

TOPICS = ["#寒川首日#", "#新手求助#", "#今日截图#", "#副本攻略#", "#同人创作#", "#周末双倍#",
          "#星野图鉴#", "#找队友#", "#配音挑战#", "#版本1.8.2#"]
EMOTICONS = ["[微笑]", "[哈哈]", "[可爱]", "[害羞]", "[大哭]", "[委屈]", "[惊讶]", "[酷]", "[汗]",
             "[偷笑]", "[赞]", "[鼓掌]", "[心]", "[鲜花]", "[思考]", "[困]"]
LINKS = ["https://www.kestrel.example/news/20001.html", "http://wiki.kestrel.example/frost/boss-guide",
         "https://www.kestrel.example/events/winter?from=community"]

SENTENCES = {
    1: ["刚进游戏，请问先做主线还是先升级？", "新手村的任务好多，跟着指引走就对了吗", "今天刚入坑！有没有一起的",
        "第一次打副本被秒了，心态崩了", "职业选了琴师，听说很难玩？", "求推荐新手装备搭配",
        "终于30级了，纪念一下", "背包满了不知道什么能卖"],
    2: ["第三关的隐藏宝箱在瀑布后面。", "分享一个快速刷声望的路线：先东后西，别走回头路。",
        "Boss 二阶段记得留打断技能，不然团灭。", "整理了一份日常清单，每天二十分钟做完。",
        "双倍经验期间建议把体力全部留给精英副本。", "跳跃解谜的最后一段可以贴着墙走。"],
    3: ["寒川的雪景也太好看了吧", "新副本「雾隐山庄」第一次通关，队友都很给力", "资料片剧情看哭了，谁懂",
        "夜里的寒川有极光，记得十点上线看", "新外观已入手，帅不帅", "这次的主线音乐绝了，单曲循环中",
        "有人找到寒川的第三个隐藏地点了吗"],
    4: ["星野的图鉴终于收集到 87%", "地图最北边有个废弃的天文台，里面有彩蛋", "今天在星野钓到了传说鱼！",
        "星野的日出是整个游戏里最好看的", "求助：星野的迷宫怎么走"],
    5: ["新画的青鸟，欢迎指正", "手办到货了，做工比想象中好", "周末 Cos 了寒川的守夜人，返图来了",
        "给公会画的头像合集", "练习一下场景，画了两天"],
    6: ["翻唱了一段主题曲，献丑了", "给剧情里的这段台词配了个音", "有没有人一起合唱？",
        "原声带里最喜欢的一首，大家呢", "录了一段琴师的曲子"],
    7: ["雾隐山庄缺一奶，来个稳的", "公会「听雪楼」招人，活跃就行", "今晚八点打团本，还差两个输出",
        "找固定队，每周三周五晚上", "新人公会招募中，带萌新"],
    8: ["版本1.8.2更新公告", "周末双倍经验活动开启", "服务器维护完成公告", "社区征文活动获奖名单",
        "春节限定外观抢先看"],
}
ENGLISH = ["Looking for a guild to join.", "Just beat the frost dungeon on hard mode!",
           "Anyone else think the new map is huge?", "Screenshots from last night's raid.",
           "Tip: the second boss resets if you leave the arena."]
LONG = ("写一点这周玩下来的感受吧。寒川的地图比之前的任何一个都大，骑马从南走到北要七八分钟，"
        "路上的风景变化很多：先是针叶林，然后是冰湖，最后是雪山下的小镇。剧情方面，守夜人的故事线"
        "埋了很多伏笔，第三章结尾那段对话如果没看过前两个资料片可能会有点懵。副本难度适中，普通难度"
        "路人队也能过，困难模式需要认真配合。唯一的槽点是新外观的获取方式有点肝。总之，值得一玩。")
COMMENTS = ["说得好", "同意楼上", "哈哈哈哈", "请问在哪里？", "收藏了，谢谢分享", "太好看了",
            "我也是这样", "学到了", "求带！", "这个真不知道", "厉害了", "第一次见", "已关注",
            "插眼", "楼主好人", "下次一起", "Nice!", "同问"]


def media_url(name):
    return "/media/" + name


def action_link(item):
    return ACTION_PREFIX + urllib.parse.quote_plus(json.dumps(item, ensure_ascii=False, separators=(",", ":")))


def main():
    rng = random.Random(32)
    users = []
    for uid, name, account, token, exp, level, intro, location in USERS:
        users.append({"uid": uid, "uname": name, "account": account, "token": token,
                      "avatar": media_url(media.avatar_name(uid)), "exp": exp, "current_level": level,
                      "intro": intro, "location": location})
    profiles = [{"uid": uid, "sex": sex, "birth": birth,
                 "background_url": media_url(media.background_name(background))}
                for uid, sex, birth, background in PROFILES]
    channels = []
    for cid, title, description, category, creator, allow, clicks in CHANNELS:
        channels.append({"channel_id": cid, "title": title, "description": description, "clicks": clicks,
                         "feed_num": 0, "thumb": media_url(media.cover_name(cid - 1)), "category_id": category,
                         "uid": creator, "allow_create_feed": allow, "ctime": str(NOW - 86400 * (400 - cid * 37))})
    for i, (title, category) in enumerate(MORE_CHANNELS):
        cid = len(CHANNELS) + 1 + i
        channels.append({"channel_id": cid, "title": title, "description": title + "的交流频道",
                         "clicks": 900 - i * 31, "feed_num": 0, "thumb": media_url(media.cover_name(i % 8)),
                         "category_id": category, "uid": 1016, "allow_create_feed": 1,
                         "ctime": str(NOW - 86400 * (60 - i))})
    categories = [{"category_id": cid, "title": title, "thumb": media_url(media.cover_name(cover - 1))}
                  for cid, title, cover in CATEGORIES]
    # The recommended activity the community home offers, its picture on the media host.
    activities = [{"activity_id": "spring-2027", "title": "霜庭旧梦新春活动", "url": "/pages/activity.html",
                   "animation_pic": media_url(media.cover_name(2)), "show_position": 2, "is_active": 1}]
    uids = [u[0] for u in USERS]
    members = []
    for uid in uids:
        for cid in sorted(rng.sample(range(1, 9), rng.randint(1, 5))):
            members.append({"uid": uid, "channel_id": cid, "ctime": str(NOW - rng.randint(86400, 86400 * 200))})
    follows = []
    # The accounts the login tests bind (1003 to 1006) start following nobody.
    for uid in [u for u in uids if not 1003 <= u <= 1006]:
        for other in sorted(rng.sample([u for u in uids if u != uid], rng.randint(2, 7))):
            follows.append({"uid": uid, "follow_uid": other})

    feeds = [
        # The first three posts stay as earlier tests and notes know them.
        {"feed_id": 1, "channel_id": 1, "uid": 1001, "feed_content": "大家好，今天刚入坑！[哈哈]"},
        {"feed_id": 2, "channel_id": 1, "uid": 1002, "feed_content": "Looking for a guild to join."},
        {"feed_id": 3, "channel_id": 2, "uid": 1001, "feed_content": "第三关的隐藏宝箱在瀑布后面。"},
    ]
    photo_count = len(media.PHOTO_SIZES)
    next_photo = 0
    for feed_id in range(4, POST_COUNT + 1):
        cid = rng.choice([1, 2, 3, 3, 4, 4, 5, 5, 6, 7, 7, 8]) if feed_id % 23 else 8
        uid = 1014 if cid == 8 else rng.choice(uids)
        kind = rng.random()
        text = rng.choice(SENTENCES[cid]) if rng.random() > 0.12 else rng.choice(ENGLISH)
        if kind < 0.08:
            text = LONG
        if rng.random() < 0.35:
            text = rng.choice(TOPICS) + text
        if rng.random() < 0.25:
            text += " @" + rng.choice(USERS)[1].replace(" ", "")
        if rng.random() < 0.4:
            text += rng.choice(EMOTICONS) * rng.randint(1, 2)
        if rng.random() < 0.08:
            text += " 详情看这里 " + rng.choice(LINKS)
        if rng.random() < 0.1:
            target = rng.choice([
                {"messageType": 3, "description": "霜庭旧梦", "objectId": "3"},
                {"messageType": 4, "description": "雾隐山庄全攻略", "objectId": "3"},
                {"messageType": 6, "description": "老K攻略组", "objectId": "1011"},
                {"messageType": 1, "description": "冬日活动", "url": "https://www.kestrel.example/events/winter"},
                {"messageType": 7, "description": "摇一摇抽奖", "title": "摇一摇"},
                {"messageType": 2, "description": "去看看游戏工具", "tabId": "2"},
            ])
            text += " " + action_link(target)
        attachments = {}
        if 0.08 <= kind < 0.5:
            count = [1, 1, 1, 2, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9][rng.randrange(15)]
            images = []
            for _ in range(count):
                width, height = media.PHOTO_SIZES[next_photo % photo_count]
                images.append({"url": media_url(media.photo_name(next_photo % photo_count)),
                               "width": width, "height": height})
                next_photo += 1
            attachments["image"] = images
        if 0.5 <= kind < 0.62 or 0.44 <= kind < 0.5:
            clip = rng.randrange(len(media.VOICE_SECONDS))
            attachments["sound"] = [{"url": media_url(media.voice_name(clip)),
                                     "sound_time": str(media.VOICE_SECONDS[clip])}]
            if rng.random() < 0.3:
                text = ""
        post = {"feed_id": feed_id, "channel_id": cid, "uid": uid, "feed_content": text}
        if attachments:
            post["attachments"] = json.dumps(attachments, ensure_ascii=False, separators=(",", ":"))
        feeds.append(post)

    # Times: newest last, the last post about an hour before NOW.
    for index, post in enumerate(feeds):
        age = (len(feeds) - index) * 9000 + rng.randint(0, 3000)
        post["publish_time"] = str(NOW - age)
        post.setdefault("attachments", None)
        post["feed_type"] = "0"
        post["is_top"] = 0
        post["is_announcement"] = 0
        post["is_del"] = 0
    for post in feeds:
        if post["channel_id"] == 8:
            post["feed_type"] = "1"
    for feed_id in (40, 120):
        feeds[feed_id - 1]["feed_type"] = "2"
    feeds[199]["feed_type"] = "3"
    for channel in range(1, 9):
        own = [p for p in feeds if p["channel_id"] == channel]
        if own:
            own[0]["is_top"] = 1
        if len(own) > 3:
            own[1]["is_announcement"] = 1
            own[1]["uid"] = 1014
    official = [p for p in feeds if p["channel_id"] == 8]
    for post in official[:2]:
        post["is_announcement"] = 1

    comments = []
    comment_diggs = []
    next_comment = 1
    for post in feeds:
        n = 0 if rng.random() < 0.45 else rng.randint(1, 5)
        if post["feed_id"] in (3, 30):
            n = 45  # long enough to page
        floor_ids = []
        for floor in range(1, n + 1):
            uid = rng.choice(uids)
            text = rng.choice(COMMENTS)
            if rng.random() < 0.3:
                text += rng.choice(EMOTICONS)
            reply_to = None
            if floor_ids and rng.random() < 0.3:
                reply_to = rng.choice(floor_ids)
            comment = {"comment_id": next_comment, "feed_id": post["feed_id"], "uid": uid, "content": text,
                       "ctime": str(int(post["publish_time"]) + floor * 600 + rng.randint(0, 500)), "floor": floor}
            if reply_to:
                comment["to_comment_id"] = reply_to
            likers = rng.sample(uids, rng.randint(0, 3)) if rng.random() < 0.3 else []
            for liker in sorted(likers):
                comment_diggs.append({"uid": liker, "comment_id": next_comment})
            if likers:
                comment["digg_count"] = len(likers)
            comments.append(comment)
            floor_ids.append(next_comment)
            next_comment += 1
        post["comment_count"] = n

    feed_diggs = []
    for post in feeds:
        likers = sorted(rng.sample(uids, rng.randint(0, 5)))
        for liker in likers:
            feed_diggs.append({"uid": liker, "feed_id": post["feed_id"]})
        # Likes from players outside the seed users are counted but not listed.
        post["digg_count"] = len(likers) + (rng.randint(0, 400) if rng.random() < 0.3 else rng.randint(0, 20))
    for channel in channels:
        channel["feed_num"] = sum(1 for p in feeds if p["channel_id"] == channel["channel_id"])

    bookmarks = [{"uid": 1001, "type": 1, "mark_id": "3"}, {"uid": 1001, "type": 2, "mark_id": "3"},
                 {"uid": 1001, "type": 2, "mark_id": "42"}, {"uid": 1002, "type": 1, "mark_id": "5"}]

    order = ["feed_id", "channel_id", "uid", "feed_type", "publish_time", "feed_content", "attachments",
             "digg_count", "comment_count", "is_top", "is_announcement", "is_del"]
    feeds = [{key: post[key] for key in order} for post in feeds]
    # The hot people page's groups; a player may be in several.
    user_groups = [{"user_group_id": 1, "user_group_name": "人气玩家", "sort": 1},
                   {"user_group_id": 2, "user_group_name": "攻略达人", "sort": 2},
                   {"user_group_id": 3, "user_group_name": "同人画手", "sort": 3}]
    for uid, name, exp, level, intro, location in HOT_PLAYERS:
        users.append({"uid": uid, "uname": name, "account": None, "token": None,
                      "avatar": media_url(media.avatar_name(uid)), "exp": exp, "current_level": level,
                      "intro": intro, "location": location})
    hot_group = (1001, 1003, 1005, 1007, 1008, 1009, 1010, 1013) + tuple(p[0] for p in HOT_PLAYERS)
    group_members = ([{"user_group_id": 1, "uid": uid} for uid in hot_group] +
                     [{"user_group_id": 2, "uid": uid} for uid in (1011, 1007, 1016, 1004, 1012)] +
                     [{"user_group_id": 3, "uid": uid} for uid in (1015, 1001, 1009, 1013)])
    seed = {
        "community_users": users,
        "community_profiles": profiles,
        "community_channels": channels,
        "community_categories": categories,
        "community_recommend_activities": activities,
        "community_channel_members": members,
        "community_follows": follows,
        "community_feeds": feeds,
        "community_comments": comments,
        "community_feed_diggs": feed_diggs,
        "community_comment_diggs": comment_diggs,
        "community_bookmarks": bookmarks,
        "community_user_groups": user_groups,
        "community_user_group_members": group_members,
    }
    # One row a line: reviewable, and diffs stay small.
    lines = ["{"]
    for t, (table, rows) in enumerate(seed.items()):
        lines.append('  "%s": [' % table)
        for r, row in enumerate(rows):
            lines.append("    " + json.dumps(row, ensure_ascii=False, separators=(", ", ": ")) +
                         ("," if r + 1 < len(rows) else ""))
        lines.append("  ]" + ("," if t + 1 < len(seed) else ""))
    lines.append("}")
    with open(OUT, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
