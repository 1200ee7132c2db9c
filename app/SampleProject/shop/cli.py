from shop.orders import place_order, reorder


def main():
    lines = [{"sku": "tea", "price": 4.5, "quantity": 2}]
    place_order("ada", lines, "eu")
    reorder("ada", {"lines": lines, "region": "eu"})
