#pragma once
// The content-management host's article pages: the web page of each news and game article
// that the lists link to by a relative "url" ("/news/<aid>.html", "/game/<game>/<aid>.html").
namespace services {

class Router;
class Context;

void addCmsArticlePages(Router& router, Context& context);

}  // namespace services
