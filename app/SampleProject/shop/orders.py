from shop.inventory import Inventory
from shop.pricing import compute_total
from shop.notify import send_receipt


def place_order(customer, lines, region):
    inventory = Inventory()
    for line in lines:
        inventory.reserve(line["sku"], line["quantity"])
    total = compute_total(lines, region)
    send_receipt(customer, total)
    return total


def reorder(customer, previous):
    return place_order(customer, previous["lines"], previous["region"])
